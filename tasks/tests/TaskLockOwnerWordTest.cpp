// The task lock in mutex mode between independent threads: a free printer is taken through the
// owner word alone, without the mutex; a waiter that comes as the holder leaves is never left
// asleep; a waiter that gives up leaves nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "diagnostics/ErrorCodes.h"
#include "platform/Threads.h"
#include "tasks/TaskLock.h"
#include "tasks/tests/TaskLockFixture.h"

using namespace tasks;

namespace {

const tLockEntrant kThread{};

// In the tests of lost wakes the head looks at the word by itself only every 10 s; an entry
// that takes half as long has slept through a leave.  (The head's look at the word after its
// sleep ends would hide a lost wake as a delay: a time-out of the entry would not show it.)
constexpr std::int32_t kSlowLook = 10000;
constexpr auto kSleptThrough = std::chrono::milliseconds(kSlowLook / 2);

// Enters without time limit; false when the entry took kSleptThrough or longer.
bool EnterInTime(tTaskLock& lock)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(EnterTaskLockAs(lock, kThread, -1, false, false));
    return std::chrono::steady_clock::now() - start < kSleptThrough;
}

struct OwnerWordFixture : tasks::testing::TaskLockFixture {
    void SetUp() override
    {
        TaskLockFixture::SetUp();
        Tasks.Trusted = false;
        // The switch to mutex mode, by a thread that leaves again.
        std::thread independent([&] {
            EXPECT_TRUE(EnterTaskLockAs(Lock, kThread, 0, false, true));
            LeaveTaskLockAs(Lock, kThread);
        });
        independent.join();
        ASSERT_NE(Lock.Mutex, nullptr);
    }

    // True when another thread can take the lock's mutex at once (it gives it back).
    bool MutexIsFree()
    {
        bool free = false;
        std::thread other([&] {
            platform::Handle mutex = Lock.Mutex;
            free = platform::WaitForAny(1, &mutex, 0) == platform::kWaitObject0;
            if (free)
                platform::ReleaseMutex(mutex);
        });
        other.join();
        return free;
    }

    // Nothing of any holder or head is left in the lock.
    void ExpectFree()
    {
        EXPECT_EQ(Lock.HeldLevels.load(), 0);
        EXPECT_EQ(Lock.Owned.Thread.load(), 0u);
        EXPECT_EQ(Lock.Word.Holder.load(), 0u);
        EXPECT_EQ(Lock.Word.Head.load(), 0);
        EXPECT_EQ(Lock.Word.MutexOwner.load(), 0u);
        EXPECT_TRUE(MutexIsFree());
    }
};

}  // namespace

TEST_F(OwnerWordFixture, AFreePrinterIsTakenWithoutTheMutexAndAnotherThreadStillWaitsItsTurn)
{
    ASSERT_TRUE(EnterTaskLockAs(Lock, kThread, -1, false, true));
    EXPECT_TRUE(MutexIsFree()) << "the entry of a free printer made a system call";
    bool otherEntered = true;
    std::thread other([&] { otherEntered = EnterTaskLockAs(Lock, kThread, 0, false, false); });
    other.join();
    EXPECT_FALSE(otherEntered) << "the word alone must keep a second thread out";
    EXPECT_EQ(Texts(diagnostics::kLockTimeoutCode).size(), 1u);
    LeaveTaskLockAs(Lock, kThread);
    ExpectFree();
}

TEST_F(OwnerWordFixture, AWaiterThatGivesUpLeavesNoRequestAndNoMutexBehind)
{
    ASSERT_TRUE(EnterTaskLockAs(Lock, kThread, -1, false, true));
    bool entered = true;
    std::thread waiter([&] { entered = EnterTaskLockAs(Lock, kThread, 120, false, false); });
    waiter.join();
    EXPECT_FALSE(entered);
    EXPECT_EQ(Lock.Word.Head.load(), 0) << "the head's request outlived its wait";
    EXPECT_EQ(Lock.Word.MutexOwner.load(), 0u);
    LeaveTaskLockAs(Lock, kThread);
    ExpectFree();
    std::thread next([&] { entered = EnterTaskLockAs(Lock, kThread, 0, false, false); if (entered) LeaveTaskLockAs(Lock, kThread); });
    next.join();
    EXPECT_TRUE(entered);
}

// Threads enter and leave one printer over and over; some hold it long enough that the others
// stop spinning and sleep at the head of the line or in the mutex, so that leaves meet waiters
// on their way to sleep.
TEST_F(OwnerWordFixture, AWaiterArrivingAsTheHolderLeavesIsNeverLost)
{
    struct Row {
        int Threads;
        int Entries;      // per thread
        int LongEvery;    // every n-th entry holds the lock for LongMicros
        int LongMicros;
    };
    const Row rows[] = {{2, 3000, 3, 200}, {4, 1500, 5, 300}, {8, 600, 2, 100}};
    Lock.HeadCheckInterval = kSlowLook;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.Threads << " threads");
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> failed{0};
        long total = 0;  // touched only inside the lock
        std::vector<std::thread> threads;
        for (int t = 0; t < row.Threads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < row.Entries; ++i) {
                    if (!EnterInTime(Lock))
                        ++failed;
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    ++total;
                    if ((i + t) % row.LongEvery == 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(row.LongMicros));
                    inside.fetch_sub(1);
                    LeaveTaskLockAs(Lock, kThread);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failed.load(), 0) << "a waiter slept through the holder's leave";
        EXPECT_EQ(overlaps.load(), 0);
        EXPECT_EQ(total, static_cast<long>(row.Threads) * row.Entries);
        ExpectFree();
    }
    EXPECT_TRUE(Errors.Reports.empty());
}

// One holder and one waiter that goes straight to the line, over and over: the holder leaves
// at a moment spread over the waiter's way from its first look at the word to its sleep, so
// that some leaves fall between the waiter's look and its request, the narrowest window of the
// hand-shake.
TEST_F(OwnerWordFixture, AWaiterThatAsksJustAsTheHolderLeavesIsWoken)
{
    Lock.HeadCheckInterval = kSlowLook;
    Lock.SpinTurns = 0;
    constexpr int kRounds = 20000;
    std::atomic<int> round{-1};     // the holder holds the lock for this round
    std::atomic<int> waiting{-1};   // the waiter is on its way in for this round
    std::atomic<int> done{-1};      // the waiter has entered and left this round
    int failed = 0;
    std::thread waiter([&] {
        for (int r = 0; r < kRounds; ++r) {
            while (round.load() != r)
                std::this_thread::yield();
            waiting.store(r);
            if (!EnterInTime(Lock))
                ++failed;
            LeaveTaskLockAs(Lock, kThread);
            done.store(r);
        }
    });
    for (int r = 0; r < kRounds; ++r) {
        ASSERT_TRUE(EnterTaskLockAs(Lock, kThread, 2000, false, false));
        round.store(r);
        while (waiting.load() != r)
            std::this_thread::yield();
        for (int spin = (r * 7919) % 4000; spin > 0; --spin)
            std::atomic_signal_fence(std::memory_order_seq_cst);
        LeaveTaskLockAs(Lock, kThread);
        while (done.load() != r)
            std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(failed, 0) << "a waiter slept through the holder's leave";
    ExpectFree();
}
