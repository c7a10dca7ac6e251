// The port's condition variable made of a critical section and events: waits that time out,
// one WakeAll for every waiter, a waiter that timed out leaving the others in place, and no
// wake-up lost between threads that hand a turn back and forth.  Windows tests only.
#include "hostenv/ports/common/win32/ConditionVariable.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>
#include <vector>

namespace portdriver::win32 {
namespace {

// Long enough never to end a wait that a WakeAll should end: a wait that runs out this long
// shows a lost wake-up.
constexpr DWORD kPatienceMs = 20000;

struct Shared {
    CriticalSection lock;
    ConditionVariable changed;
};

// Returns once `waiting` (guarded by the lock) has reached count.
void AwaitWaiters(Shared& shared, const int& waiting, int count)
{
    for (;;) {
        {
            HeldSection hold(shared.lock);
            if (waiting == count)
                return;
        }
        Sleep(1);
    }
}

// Waits under the lock until done() holds; the number of waits that ran out of time.
template <class Done>
int WaitUntil(Shared& shared, DWORD milliseconds, Done done)
{
    int timedOut = 0;
    while (!done()) {
        if (!shared.changed.Wait(shared.lock, milliseconds))
            ++timedOut;
    }
    return timedOut;
}

TEST(SerialConditionVariableTest, AWaitNobodyEndsRunsOutAndHoldsTheLockAgain)
{
    Shared shared;
    for (const DWORD milliseconds : {0u, 1u, 30u}) {
        HeldSection hold(shared.lock);
        EXPECT_FALSE(shared.changed.Wait(shared.lock, milliseconds)) << milliseconds << " ms";
        // Held again: another thread cannot take it.
        bool taken = true;
        std::thread other([&] {
            taken = TryEnterCriticalSection(shared.lock.Native()) != FALSE;
            if (taken)
                shared.lock.Leave();
        });
        other.join();
        EXPECT_FALSE(taken) << milliseconds << " ms";
    }
}

TEST(SerialConditionVariableTest, AWakeAllWithNobodyWaitingIsNotKeptForALaterWait)
{
    Shared shared;
    HeldSection hold(shared.lock);
    shared.changed.WakeAll();
    EXPECT_FALSE(shared.changed.Wait(shared.lock, 30));
}

TEST(SerialConditionVariableTest, OneWakeAllWakesEveryWaiter)
{
    Shared shared;
    constexpr int kWaiters = 6;
    int waiting = 0;
    bool go = false;
    std::vector<int> timedOut(kWaiters, 0);
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&, i] {
            HeldSection hold(shared.lock);
            ++waiting;
            timedOut[i] = WaitUntil(shared, kPatienceMs, [&] { return go; });
        });
    }
    // A waiter counts itself and starts its wait in one hold of the lock.
    AwaitWaiters(shared, waiting, kWaiters);
    {
        HeldSection hold(shared.lock);
        go = true;
        shared.changed.WakeAll();
    }
    for (auto& waiter : waiters)
        waiter.join();
    for (int i = 0; i < kWaiters; ++i)
        EXPECT_EQ(timedOut[i], 0) << "waiter " << i;
}

// The first waiter in line runs out of time and unlinks itself; the others, linked before and
// after it, are still woken.
TEST(SerialConditionVariableTest, AWaiterThatRanOutLeavesTheOthersInLine)
{
    Shared shared;
    int waiting = 0;
    bool go = false;
    int firstTimedOut = 0;
    int lastTimedOut = 0;
    bool shortWaitRanOut = false;
    auto waitLong = [&](int& timedOut) {
        HeldSection hold(shared.lock);
        ++waiting;
        timedOut = WaitUntil(shared, kPatienceMs, [&] { return go; });
    };
    std::thread first(waitLong, std::ref(firstTimedOut));
    AwaitWaiters(shared, waiting, 1);
    std::thread shortWait([&] {
        HeldSection hold(shared.lock);
        ++waiting;
        shortWaitRanOut = !shared.changed.Wait(shared.lock, 20);
    });
    AwaitWaiters(shared, waiting, 2);
    std::thread last(waitLong, std::ref(lastTimedOut));
    AwaitWaiters(shared, waiting, 3);
    shortWait.join();
    {
        HeldSection hold(shared.lock);
        go = true;
        shared.changed.WakeAll();
    }
    first.join();
    last.join();
    EXPECT_TRUE(shortWaitRanOut);
    EXPECT_EQ(firstTimedOut, 0);
    EXPECT_EQ(lastTimedOut, 0);
}

// Two threads take turns many times; each waits for its turn and wakes the other.  A wake-up
// lost between a waiter letting the lock go and its wait beginning would leave a thread waiting
// out its patience.
TEST(SerialConditionVariableTest, NoWakeUpIsLostInAHandOver)
{
    Shared shared;
    constexpr int kRounds = 10000;
    int turn = 0;
    int timedOut[2] = {0, 0};
    auto player = [&](int me) {
        for (int round = 0; round < kRounds; ++round) {
            HeldSection hold(shared.lock);
            timedOut[me] += WaitUntil(shared, kPatienceMs, [&] { return turn == me; });
            turn = 1 - me;
            shared.changed.WakeAll();
        }
    };
    std::thread zero(player, 0);
    std::thread one(player, 1);
    zero.join();
    one.join();
    EXPECT_EQ(timedOut[0], 0);
    EXPECT_EQ(timedOut[1], 0);
}

}  // namespace
}  // namespace portdriver::win32
