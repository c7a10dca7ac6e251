// The deadlines of waits on a 32-bit tick count that wraps every 2^32 ms: what is left at each
// tick, across the wrap, and a passed deadline that stays passed.  Native, with a clock the
// test sets.
#include "hostenv/tasklib32/Deadline.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tasklib32 {
namespace {

std::uint32_t g_now = 0;
std::uint32_t TestTicks()
{
    return g_now;
}

constexpr std::uint32_t kLastTick = 0xFFFFFFFFu;  // the tick before the count wraps to 0

// One deadline made at Start with Timeout, looked at once at Now.
TEST(TaskDeadlineTest, RemainingTimeIsTheTimeOutLessTheTicksGone)
{
    const struct {
        const char* Name;
        std::uint32_t Start;
        std::int32_t TimeoutMs;
        std::uint32_t Now;
        std::uint32_t Remaining;
    } cases[] = {
        {"at the start", 1000, 500, 1000, 500},
        {"half way", 1000, 500, 1250, 250},
        {"one tick before the end", 1000, 500, 1499, 1},
        {"at the end", 1000, 500, 1500, 0},
        {"long after the end", 1000, 500, 90000, 0},
        {"time-out 0 (a poll) has passed at once", 1000, 0, 1000, 0},
        {"started on the last tick, before the wrap", kLastTick, 500, kLastTick, 500},
        {"started on the last tick, just after the wrap", kLastTick, 500, 0, 499},
        {"across the wrap, still running", kLastTick - 99, 500, 200, 200},
        {"across the wrap, at the end", kLastTick - 99, 500, 400, 0},
        {"across the wrap, after the end", kLastTick - 99, 500, 401, 0},
        {"ends exactly on the wrap", kLastTick - 499, 500, 0, 0},
        {"the longest time-out, at the start", 7, INT32_MAX, 7, INT32_MAX},
        {"the longest time-out across the wrap", 0xC0000000u, INT32_MAX, 0x3FFFFFFFu, 0},
        {"the longest time-out, one tick before its end across the wrap", 0xC0000000u, INT32_MAX,
         0x3FFFFFFEu, 1},
    };
    for (const auto& row : cases) {
        g_now = row.Start;
        const Deadline deadline = Deadline::After(row.TimeoutMs, TestTicks);
        g_now = row.Now;
        EXPECT_EQ(deadline.RemainingMs(), row.Remaining) << row.Name;
        EXPECT_EQ(deadline.Passed(), row.Remaining == 0) << row.Name;
    }
}

TEST(TaskDeadlineTest, WithoutALimitTheWaitIsEndless)
{
    for (const std::int32_t timeoutMs : {-1, -2, INT32_MIN}) {
        g_now = kLastTick;
        const Deadline deadline = Deadline::After(timeoutMs, TestTicks);
        for (const std::uint32_t now : {kLastTick, 0u, 0x80000000u}) {
            g_now = now;
            EXPECT_EQ(deadline.RemainingMs(), Deadline::kNoLimit) << timeoutMs << " at " << now;
            EXPECT_FALSE(deadline.Passed()) << timeoutMs << " at " << now;
        }
    }
    EXPECT_EQ(Deadline::Never().RemainingMs(), Deadline::kNoLimit);
}

// Looked at again once the ticks have come round (more than 2^32 ms after its start), a passed
// deadline would seem young again from the difference alone.
TEST(TaskDeadlineTest, APassedDeadlineStaysPassedWhenTheTicksComeRound)
{
    g_now = 1000;
    const Deadline deadline = Deadline::After(500, TestTicks);
    g_now = 1600;
    ASSERT_TRUE(deadline.Passed());
    g_now = 1100;  // 2^32 - 500 ms later
    EXPECT_EQ(deadline.RemainingMs(), 0u);
}

}  // namespace
}  // namespace tasklib32
