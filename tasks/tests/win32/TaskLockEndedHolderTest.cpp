// The task lock in mutex mode under Wine, with the scripted task library, when the thread of
// its holder ends without leaving: a task's thread (its own thread owning the mutex, or a wait
// thread keeping it for the task) and an independent thread.  The next entrant, a thread or a
// task, gets the lock, the take-over is reported once, and nothing of the ended holder stays.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/ErrorCodes.h"
#include "tasks/TaskLock.h"
#include "tasks/WinWait.h"
#include "tasks/tests/win32/ScriptedTaskLibrary.h"
#include "tasks/tests/win32/WaitTestSupport.h"
#include "tests/support/FakeErrorLibrary.h"

namespace tasks::testing {
namespace {

constexpr std::int32_t kEndingTask = 1;
constexpr std::int32_t kNextTask = 2;
constexpr std::int32_t kLaterTask = 3;
// What the next entrant waits at most; a lock that stays held for good fails the test then.
constexpr std::int32_t kEntryLimit = 3000;

const std::string kTakenByThread =
    "Critical section taken over: its holder ended without leaving it. Now held by an independent thread";
std::string TakenByTask(std::int32_t task)
{
    return "Critical section taken over: its holder ended without leaving it. Now held by task \"\"(" +
           std::to_string(task) + ")";
}

class EndedHolderTest : public ::testing::Test {
protected:
    void TearDown() override { DestroySpareWaitObject(); }

    // Switches the lock to mutex mode from an independent thread, which leaves again.
    void SwitchToMutexMode()
    {
        TestThread independent([&] {
            ASSERT_TRUE(EnterTaskLock(*Lock, 0, false, true));
            LeaveTaskLock(*Lock);
        });
        independent.Join();
        ASSERT_NE(Lock->Mutex, nullptr);
    }

    // One entry from a new thread (as task `task`, 0: an independent thread) with limit ms;
    // what it saw while it held the lock, then it leaves.
    struct Entry {
        bool Entered = false;
        int LevelsHeld = -1;
    };
    Entry EnterFromANewThread(std::int32_t task, std::int32_t limit = kEntryLimit)
    {
        Entry entry;
        TestThread party([&] {
            if (task != 0)
                Lib.BecomeTask(task);
            entry.Entered = EnterTaskLock(*Lock, limit, false, false);
            entry.LevelsHeld = Lock->HeldLevels.load();
            if (entry.Entered)
                LeaveTaskLock(*Lock);
            Lib.EndTask();
        });
        party.Join();
        return entry;
    }

    // After the take-over: the next entrants get the lock in the ordinary way, and nothing of
    // the ended holder is left.
    void ExpectTheLockWorks()
    {
        const Entry task = EnterFromANewThread(kLaterTask);
        EXPECT_TRUE(task.Entered) << "a task after the take-over";
        EXPECT_EQ(task.LevelsHeld, 1);
        const Entry thread = EnterFromANewThread(0);
        EXPECT_TRUE(thread.Entered) << "a thread after the take-over";
        EXPECT_EQ(Lock->HeldLevels.load(), 0);
        EXPECT_FALSE(static_cast<bool>(Lock->Kept.Hold));
        EXPECT_EQ(Lock->Kept.Task, 0);
        EXPECT_EQ(Lock->Owned.Thread.load(), 0u);
        EXPECT_EQ(Errors.ProtocolDepth, 0);
    }

    // The entry after the holder ended (by task nextTask, 0: an independent thread): the lock
    // is taken over, with the ended holder's levels gone, reported once, and works on.
    void ExpectTakenOver(const Entry& next, std::int32_t nextTask)
    {
        EXPECT_TRUE(next.Entered) << "the lock stayed with the ended holder (an abandoned mutex counts as entered)";
        EXPECT_EQ(next.LevelsHeld, 1) << "the ended holder's level is gone";
        EXPECT_EQ(Errors.ReportsOf(diagnostics::kLockHolderEndedCode).size(), 1u);
        if (!Errors.ReportsOf(diagnostics::kLockHolderEndedCode).empty()) {
            EXPECT_EQ(Errors.ReportsOf(diagnostics::kLockHolderEndedCode)[0].Text,
                      nextTask != 0 ? TakenByTask(nextTask) : kTakenByThread);
        }
        ExpectTheLockWorks();
        EXPECT_EQ(Errors.ReportsOf(diagnostics::kLockHolderEndedCode).size(), 1u) << "reported once";
    }

    testing_support::FakeErrorLibrary Errors;
    ScriptedTaskLibrary Lib;
    std::unique_ptr<tTaskLock> Lock;
};

TEST_F(EndedHolderTest, ATaskWhoseThreadEndsInTheLockCostsNobodyTheLock)
{
    struct Row {
        const char* Holder;
        bool Contended;        // a thread holds the lock as the task comes: a wait thread keeps
                               // the mutex for the task; else the task's own thread owns it
        std::int32_t NextTask;  // the next entrant (0: an independent thread)
    };
    const Row rows[] = {
        {"a wait thread keeps the mutex for the task; a thread comes next", true, 0},
        {"a wait thread keeps the mutex for the task; a task comes next", true, kNextTask},
        {"the task's own thread owns the mutex; a thread comes next", false, 0},
        {"the task's own thread owns the mutex; a task comes next", false, kNextTask},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Holder);
        Lock = std::make_unique<tTaskLock>();
        Errors.Reports.clear();
        SwitchToMutexMode();

        KernelHandle busy(NewEvent());
        TestThread holder([&] {
            if (!row.Contended)
                return;
            EXPECT_TRUE(EnterTaskLock(*Lock, 0, false, true));
            SetEvent(busy.Get());
            Lib.AwaitTaskWaiting(kEndingTask);
            LeaveTaskLock(*Lock);
        });
        if (row.Contended)
            WaitForSingleObject(busy.Get(), INFINITE);
        bool kept = false;
        TestThread ending([&] {
            Lib.BecomeTask(kEndingTask);
            EXPECT_TRUE(EnterTaskLock(*Lock, -1, false, true));
            kept = static_cast<bool>(Lock->Kept.Hold);
            Lib.EndTask();
        });  // the thread ends inside the lock
        ending.Join();
        holder.Join();
        EXPECT_EQ(kept, row.Contended);

        ExpectTakenOver(EnterFromANewThread(row.NextTask), row.NextTask);
    }
}

TEST_F(EndedHolderTest, AnIndependentThreadThatEndsInTheLockLeavesItAbandonedToTheNext)
{
    struct Row {
        const char* Next;
        std::int32_t NextTask;  // 0: an independent thread
        bool WaitsMeanwhile;    // the next task already waits (its wait thread sees the end)
    };
    const Row rows[] = {
        {"a thread", 0, false},
        {"a task, whose own poll finds the mutex abandoned", kNextTask, false},
        {"a task that waits meanwhile, whose wait thread finds it abandoned", kNextTask, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Next);
        Lock = std::make_unique<tTaskLock>();
        Errors.Reports.clear();

        KernelHandle busy(NewEvent());
        TestThread ending([&] {
            EXPECT_TRUE(EnterTaskLock(*Lock, 0, false, true));
            SetEvent(busy.Get());
            if (row.WaitsMeanwhile)
                Lib.AwaitTaskWaiting(row.NextTask);
        });  // the thread ends inside the lock
        WaitForSingleObject(busy.Get(), INFINITE);
        if (!row.WaitsMeanwhile)
            ending.Join();
        const Entry next = EnterFromANewThread(row.NextTask);
        ending.Join();
        ExpectTakenOver(next, row.NextTask);
    }
}

// A thread that enters a free printer takes the word alone; when it ends holding it, nothing
// of the system tells: the next entrant finds the holder's thread ended through its mark, also
// one that would not wait at all.
TEST_F(EndedHolderTest, AThreadThatEndsHoldingOnlyTheWordIsTakenOverByTheNext)
{
    struct Row {
        const char* Next;
        std::int32_t NextTask;  // 0: an independent thread
        std::int32_t Limit;     // the next entrant's time-out
    };
    const Row rows[] = {
        {"a thread", 0, kEntryLimit},
        {"a thread that does not wait", 0, 0},
        {"a task", kNextTask, kEntryLimit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Next);
        Lock = std::make_unique<tTaskLock>();
        Errors.Reports.clear();
        SwitchToMutexMode();
        KernelHandle entered(NewEvent());
        KernelHandle looked(NewEvent());
        TestThread ending([&] {
            EXPECT_TRUE(EnterTaskLock(*Lock, 0, false, true));
            SetEvent(entered.Get());
            WaitForSingleObject(looked.Get(), INFINITE);
        });  // the thread ends inside the lock
        WaitForSingleObject(entered.Get(), INFINITE);
        EXPECT_EQ(WaitForSingleObject(Lock->Mutex, 0), WAIT_OBJECT_0) << "the holder took the mutex";
        ReleaseMutex(Lock->Mutex);
        SetEvent(looked.Get());
        ending.Join();
        ExpectTakenOver(EnterFromANewThread(row.NextTask, row.Limit), row.NextTask);
    }
}

struct EndingHead {
    ScriptedTaskLibrary* Lib;
    tTaskLock* Lock;
};
DWORD WINAPI EnterAsEndingTask(void* context)
{
    auto* head = static_cast<EndingHead*>(context);
    head->Lib->BecomeTask(kEndingTask);
    EnterTaskLock(*head->Lock, -1, false, true);
    return 0;
}

TEST_F(EndedHolderTest, ATaskWhoseThreadEndsWhileItWaitsAtTheHeadCostsNobodyTheLock)
{
    Lock = std::make_unique<tTaskLock>();
    SwitchToMutexMode();
    KernelHandle busy(NewEvent());
    KernelHandle leave(NewEvent());
    TestThread holder([&] {
        EXPECT_TRUE(EnterTaskLock(*Lock, 0, false, true));
        SetEvent(busy.Get());
        WaitForSingleObject(leave.Get(), INFINITE);
        LeaveTaskLock(*Lock);
    });
    WaitForSingleObject(busy.Get(), INFINITE);
    EndingHead context{&Lib, Lock.get()};
    HANDLE ending = CreateThread(nullptr, 0, &EnterAsEndingTask, &context, 0, nullptr);
    while (Lock->Word.Head.load() != 2 || Lock->Word.HeadTask.load() != kEndingTask)
        Sleep(1);
    Lib.AwaitTaskWaiting(kEndingTask);
    Sleep(20);
    TerminateThread(ending, 0);  // the task's thread ends as it waits for the word
    WaitForSingleObject(ending, INFINITE);
    CloseHandle(ending);
    SetEvent(leave.Get());
    holder.Join();
    const Entry next = EnterFromANewThread(0);
    EXPECT_TRUE(next.Entered) << "the word was handed to the ended task and stays with it";
    EXPECT_EQ(Lock->Word.Holder.load(), 0u);
}

}  // namespace
}  // namespace tasks::testing
