// Tasks and independent threads taking turns on one printer's lock in mutex mode, with the
// scripted task library: a task that waits is handed the word in its turn however busy the
// threads keep the printer, and a task and a thread alternating never hold it at once and
// leave nothing behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "tasks/TaskLock.h"
#include "tasks/WinWait.h"
#include "tasks/tests/win32/ScriptedTaskLibrary.h"
#include "tasks/tests/win32/WaitTestSupport.h"
#include "tests/support/FakeErrorLibrary.h"

namespace tasks::testing {
namespace {

constexpr std::int32_t kTask = 1;

class LockTurnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestThread independent([&] {
            EXPECT_TRUE(EnterTaskLock(Lock, 0, false, true));
            LeaveTaskLock(Lock);
        });
        independent.Join();
        ASSERT_NE(Lock.Mutex, nullptr);
    }
    void TearDown() override { DestroySpareWaitObject(); }

    void ExpectNothingLeft()
    {
        EXPECT_EQ(Lock.HeldLevels.load(), 0);
        EXPECT_EQ(Lock.Word.Holder.load(), 0u);
        EXPECT_EQ(Lock.Word.Head.load(), 0);
        EXPECT_EQ(Lock.Word.MutexOwner.load(), 0u);
        EXPECT_EQ(Lock.Owned.Thread.load(), 0u);
        EXPECT_FALSE(static_cast<bool>(Lock.Kept.Hold));
        EXPECT_EQ(Errors.ProtocolDepth, 0);
        EXPECT_EQ(WaitForSingleObject(Lock.Mutex, 0), WAIT_OBJECT_0) << "the mutex is still held";
        ReleaseMutex(Lock.Mutex);
    }

    testing_support::FakeErrorLibrary Errors;
    ScriptedTaskLibrary Lib;
    tTaskLock Lock;
};

// Threads that enter again the moment they leave keep the word taken nearly all the time; a
// task at the head that only were woken to compete for it would lose, wait after wait.
TEST_F(LockTurnsTest, ATaskIsHandedTheLockInItsTurnAmongBusyThreads)
{
    struct Row {
        int Threads;
        int TaskEntries;
    };
    Lock.HeadCheckInterval = 60000;  // no wait of the task ends but by a signal
    for (const Row row : {Row{1, 20}, Row{3, 20}}) {
        SCOPED_TRACE(::testing::Message() << row.Threads << " busy threads");
        std::atomic<bool> stop{false};
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        // Held a while, so that the word is free only for the moment between a leave and the
        // next entry.
        auto hold = [&] {
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            LARGE_INTEGER start, now, frequency;
            QueryPerformanceFrequency(&frequency);
            QueryPerformanceCounter(&start);
            do
                QueryPerformanceCounter(&now);
            while ((now.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart < 200);
            inside.fetch_sub(1);
        };
        std::unique_ptr<TestThread> busy[3];
        for (int t = 0; t < row.Threads; ++t)
            busy[t] = std::make_unique<TestThread>([&] {
                while (!stop.load()) {
                    if (EnterTaskLock(Lock, -1, false, true))
                        hold();
                    LeaveTaskLock(Lock);
                }
            });
        int taskEntered = 0;
        const int waitsBefore = Lib.WaitCalls();
        TestThread task([&] {
            Lib.BecomeTask(kTask);
            for (int i = 0; i < row.TaskEntries; ++i) {
                if (EnterTaskLock(Lock, 2000, false, true)) {
                    ++taskEntered;
                    hold();
                }
                LeaveTaskLock(Lock);
            }
            Lib.EndTask();
        });
        task.Join();
        stop.store(true);
        for (int t = 0; t < row.Threads; ++t)
            busy[t]->Join();
        EXPECT_EQ(taskEntered, row.TaskEntries) << "the task waited out its time-out among the threads";
        // Per entry: the wait for the wait thread that takes the task's turn, and one for the
        // hand-over; a task that were only woken to compete would wait again and again.
        // (A wake left over from a hand-shake that ended otherwise may cost one wait more.)
        EXPECT_LE(Lib.WaitCalls() - waitsBefore, 3 * row.TaskEntries) << "a woken task had to wait for the lock again";
        EXPECT_EQ(overlaps.load(), 0);
        ExpectNothingLeft();
    }
}

// A task and a thread alternate strictly: each enters while the other holds the lock and is
// about to leave, so every entry meets a holder and every leave a waiter (the task's through
// its kept mutex and the hand-over signal, the thread's through the mutex and the event).
TEST_F(LockTurnsTest, ATaskAndAThreadAlternating)
{
    constexpr int kRounds = 30;
    KernelHandle taskHolds(NewEvent(false));
    KernelHandle threadHolds(NewEvent(false));
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    int taskEntered = 0, threadEntered = 0;
    auto hold = [&](int& count) {
        ++count;
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        Sleep(2);
        inside.fetch_sub(1);
    };
    TestThread thread([&] {
        for (int i = 0; i < kRounds; ++i) {
            WaitForSingleObject(taskHolds.Get(), 5000);  // the task holds the lock now
            if (EnterTaskLock(Lock, 5000, false, true))
                hold(threadEntered);
            SetEvent(threadHolds.Get());
            Lib.AwaitTaskWaiting(kTask, 50);  // the task is on its way in
            LeaveTaskLock(Lock);
        }
    });
    TestThread task([&] {
        Lib.BecomeTask(kTask);
        for (int i = 0; i < kRounds; ++i) {
            if (EnterTaskLock(Lock, 5000, false, true))
                hold(taskEntered);
            SetEvent(taskHolds.Get());
            Sleep(1);  // the thread is on its way in
            LeaveTaskLock(Lock);
            WaitForSingleObject(threadHolds.Get(), 5000);
        }
        Lib.EndTask();
    });
    task.Join();
    thread.Join();
    EXPECT_EQ(taskEntered, kRounds);
    EXPECT_EQ(threadEntered, kRounds);
    EXPECT_EQ(overlaps.load(), 0);
    ExpectNothingLeft();
}

}  // namespace
}  // namespace tasks::testing
