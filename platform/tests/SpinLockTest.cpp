// The interlocked lock of SpinLock.h: threads that take it at once never overlap inside it, and
// a holder that stays inside longer than any spin is waited for (the yields and sleeps), not
// overtaken.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/SpinLock.h"

using platform::SpinLock;
using platform::SpinLockScope;

namespace {

TEST(SpinLockTest, ThreadsThatTakeItAtOnceNeverOverlapInside)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    SpinLock lock;
    // Plain counters: only the lock keeps their increments whole.
    std::int64_t total = 0;
    int inside = 0;
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                SpinLockScope scope(lock);
                if (++inside != 1)
                    overlaps.fetch_add(1, std::memory_order_relaxed);
                total += 1;
                --inside;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0) << "two threads were inside at once";
    EXPECT_EQ(total, static_cast<std::int64_t>(kThreads) * kRounds) << "increments were lost";
}

TEST(SpinLockTest, ALongHolderIsWaitedForThroughTheYieldsAndSleeps)
{
    constexpr int kWaiters = 4;
    SpinLock lock;
    lock.Enter();
    std::atomic<bool> letGo{false};
    std::atomic<int> entered{0};
    std::atomic<int> early{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < kWaiters; ++t)
        waiters.emplace_back([&] {
            SpinLockScope scope(lock);
            if (!letGo.load())
                early.fetch_add(1);
            entered.fetch_add(1);
        });
    // Longer than kSpins looks and kYields yields take: the waiters are asleep by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(entered.load(), 0) << "a waiter got in while the lock was held";
    letGo.store(true);
    lock.Leave();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(entered.load(), kWaiters);
    EXPECT_EQ(early.load(), 0);
}

}  // namespace
