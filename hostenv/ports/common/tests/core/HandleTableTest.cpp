// The table of open ports: one open per index, handles that never outlive their port.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "hostenv/ports/common/core/HandleTable.h"

namespace portdriver {
namespace {

// As if a thread that was ended held every table's lock (a process exit).
bool gLockHeldByAnEndedThread = false;

struct TestLock {
    void Enter() { mutex.lock(); }
    void Leave() { mutex.unlock(); }
    bool TryEnter() { return !gLockHeldByAnEndedThread && mutex.try_lock(); }
    std::mutex mutex;
};

struct FakePort {
    int Id;
};

using Table = HandleTable<FakePort, TestLock>;

std::int32_t OpenIn(Table& table, std::uint8_t index, int id)
{
    // Install may only follow a successful Reserve; -1 is outside the handle range, which starts
    // at 0.
    if (!table.Reserve(index))
        return -1;
    return table.Install(index, std::make_shared<FakePort>(FakePort{id}));
}

TEST(HandleTableTest, AnIndexOpensOnceUntilClosedAndReleased)
{
    Table table;
    const std::int32_t handle = OpenIn(table, 16, 1);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(table.Find(handle)->Id, 1);
    EXPECT_FALSE(table.Reserve(16));
    EXPECT_TRUE(table.Reserve(17)) << "other indexes are free";

    EXPECT_EQ(table.Remove(handle)->Id, 1);
    EXPECT_EQ(table.Find(handle), nullptr);
    // Remove has already ended the handle, yet the index stays claimed until Release.
    EXPECT_FALSE(table.Reserve(16)) << "still closing";
    table.Release(16);
    EXPECT_TRUE(table.Reserve(16));
}

TEST(HandleTableTest, HandlesOfAnEarlierOpenNeverReachTheLaterPort)
{
    Table table;
    const std::int32_t first = OpenIn(table, 3, 1);
    table.Remove(first);
    table.Release(3);
    const std::int32_t second = OpenIn(table, 3, 2);
    ASSERT_GE(second, 0);
    // Both opens use index 3, so only the generation can tell the handles apart.
    EXPECT_NE(first, second);
    EXPECT_EQ(table.Find(first), nullptr);
    EXPECT_EQ(table.Remove(first), nullptr);
    EXPECT_EQ(table.Find(second)->Id, 2);
}

TEST(HandleTableTest, HandlesItNeverGaveFindNothing)
{
    Table table;
    const std::int32_t handle = OpenIn(table, 0, 1);
    // The smallest value is written as a subtraction because 0x80000000 does not fit an int, and
    // the list needs one type.
    for (const std::int32_t other : {-1, -3, -0x7FFFFFFF - 1, 0, 1, 255, handle + 1, handle + 256, 0x7FFFFFFF}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(table.Find(other), nullptr);
        EXPECT_EQ(table.Remove(other), nullptr);
    }
    // None of the refused Removes may have touched the open port.
    EXPECT_EQ(table.Find(handle)->Id, 1);
}

TEST(HandleTableTest, FailedOpenGivesTheIndexBack)
{
    Table table;
    ASSERT_TRUE(table.Reserve(5));
    // Unreserve is the way back when no Install followed the Reserve.
    table.Unreserve(5);
    EXPECT_GE(OpenIn(table, 5, 1), 0);
}

TEST(HandleTableTest, TheVisitAtExitSeesOpenPortsOnlyAndLeavesATableWhoseLockIsHeld)
{
    Table table;
    OpenIn(table, 3, 30);
    const std::int32_t closing = OpenIn(table, 7, 70);
    OpenIn(table, 200, 2000);
    ASSERT_TRUE(table.Reserve(9));  // being opened: no port yet
    table.Remove(closing);          // being closed: no longer in the table

    std::vector<int> seen;
    EXPECT_TRUE(table.VisitOpenIfFree([&](FakePort& port) { seen.push_back(port.Id); }));
    EXPECT_EQ(seen, (std::vector<int>{30, 2000}));
    EXPECT_TRUE(table.Reserve(4)) << "the lock was given back";

    gLockHeldByAnEndedThread = true;
    seen.clear();
    EXPECT_FALSE(table.VisitOpenIfFree([&](FakePort& port) { seen.push_back(port.Id); }));
    gLockHeldByAnEndedThread = false;
    EXPECT_TRUE(seen.empty());
}

TEST(HandleTableTest, GenerationsRunRoundWithoutZero)
{
    EXPECT_EQ(NextGeneration(0), 1u);
    EXPECT_EQ(NextGeneration(kMaxGeneration - 1), kMaxGeneration);
    // The generation after the largest is 1, not 0.
    EXPECT_EQ(NextGeneration(kMaxGeneration), 1u);
    // Even the largest index and generation must give a positive handle, since a negative one
    // reads as a failed open.
    EXPECT_GT(EncodePortHandle(255, kMaxGeneration), 0);
    std::uint8_t index = 0;
    std::uint32_t generation = 0;
    ASSERT_TRUE(DecodePortHandle(EncodePortHandle(17, 9), index, generation));
    EXPECT_EQ(index, 17);
    EXPECT_EQ(generation, 9u);
}

}  // namespace
}  // namespace portdriver
