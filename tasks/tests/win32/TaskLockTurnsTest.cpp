// Tasks and independent threads taking turns on one printer's lock in mutex mode, with the
// scripted task library: a task that waits is handed the word in its turn however busy the
// threads keep the printer, and a task and a thread alternating never hold it at once and
// leave nothing behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "hostenv/tasklib32/TaskControl.h"
#include "tasks/TaskLibrary.h"
#include "tasks/TaskLock.h"
#include "tasks/WinWait.h"
#include "tasks/tests/win32/ScriptedTaskLibrary.h"
#include "tasks/tests/win32/WaitTestSupport.h"
#include "tests/support/FakeErrorLibrary.h"
#include "tests/support/HostModule.h"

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

// The task that waits in the line in the test below: its entry, and how many entries the
// other task had made by then.
struct WaitingTask {
    tTaskLock* Lock;
    const int* Entries;
    bool Entered = false;
    int EntriesBefore = -1;

    static void SP_STDCALL Run(void* raw)
    {
        auto& w = *static_cast<WaitingTask*>(raw);
        w.Entered = EnterTaskLock(*w.Lock, 10000, false, true);
        w.EntriesBefore = *w.Entries;
        LeaveTaskLock(*w.Lock);
    }
};

// With the cooperative TASKLIB32.DLL only one task runs at a time.  A task that has its turn
// in the line (its wait thread took the mutex while a thread held the lock) must still run to
// take the lock; a task that enters again and again without ever waiting must not take the
// free lock past it, or the waiting task (and every thread in the line behind it) would wait
// until that task stopped.
TEST(LockTurnsRealLibraryTest, ATaskThatNeverWaitsDoesNotPassATaskInTheLine)
{
    namespace control = tasklib::control;
    const HMODULE library = GetModuleHandleA("TASKLIB32.DLL");
    ASSERT_NE(library, nullptr);
    const auto create = testing_support::ResolveExport<control::TaskCreateFn>(library, control::kTaskCreate);
    const auto join = testing_support::ResolveExport<control::TaskJoinFn>(library, control::kTaskJoin);
    const auto yield = testing_support::ResolveExport<control::TaskYieldFn>(library, control::kTaskYield);
    const auto adopt = testing_support::ResolveExport<control::TaskAdoptThreadFn>(library, control::kTaskAdoptThread);
    const auto leave = testing_support::ResolveExport<control::TaskLeaveThreadFn>(library, control::kTaskLeaveThread);
    ASSERT_TRUE(create != nullptr && join != nullptr && yield != nullptr && adopt != nullptr && leave != nullptr);
    LookUpOptionalTaskFunctions();
    testing_support::FakeErrorLibrary errors;
    tTaskLock lock;
    {
        TestThread independent([&] {
            EXPECT_TRUE(EnterTaskLock(lock, 0, false, true));
            LeaveTaskLock(lock);
        });
    }
    ASSERT_NE(lock.Mutex, nullptr);
    ASSERT_NE(adopt("hammering task"), 0);

    // A thread holds the lock while the other task comes and takes its turn in the line.
    KernelHandle holds(NewEvent());
    KernelHandle release(NewEvent());
    TestThread holder([&] {
        EXPECT_TRUE(EnterTaskLock(lock, 0, false, true));
        SetEvent(holds.Get());
        WaitForSingleObject(release.Get(), INFINITE);
        LeaveTaskLock(lock);
    });
    WaitForSingleObject(holds.Get(), INFINITE);
    constexpr int kEntries = 3000;
    int entries = 0;  // of the hammering task; read by the other task when it gets the lock
    WaitingTask waiting{&lock, &entries};
    const std::int32_t other = create("waiting task", &WaitingTask::Run, &waiting);
    ASSERT_NE(other, 0);
    yield();  // the other task runs until it waits in the line
    SetEvent(release.Get());
    holder.Join();
    for (int i = 0; i < kEntries; ++i) {
        EXPECT_TRUE(EnterTaskLock(lock, -1, false, true));
        ++entries;
        LeaveTaskLock(lock);
    }
    EXPECT_NE(join(other, 10000), 0);
    leave();
    DestroySpareWaitObject();
    EXPECT_TRUE(waiting.Entered);
    EXPECT_LT(waiting.EntriesBefore, kEntries) << "the waiting task got the lock only once the other stopped";
    EXPECT_EQ(lock.HeldLevels.load(), 0);
}

}  // namespace
}  // namespace tasks::testing
