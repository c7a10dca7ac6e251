// The task lock when a host library raises a structured exception inside one of its calls (as
// the foreign-call guard delivers it, a ForeignException), and when hand-over signals arrive
// that are not meant for the wait at hand.  Whatever raises, the caller leaves holding nothing
// of the lock, the next task gets it, and the exception continues.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "diagnostics/ForeignException.h"
#include "tasks/TaskLibrary.h"
#include "tasks/TaskLock.h"
#include "tasks/tests/TaskLockFixture.h"
#include "tests/support/ScriptedRaises.h"

using namespace tasks;
using testing_support::IsScriptedRaise;

namespace {

struct TaskLockFaultsFixture : tasks::testing::TaskLockFixture {
    // Runs call and answers whether the scripted structured exception came out of it.
    template <class Call>
    static bool RaisesForeign(Call&& call)
    {
        try {
            call();
        } catch (const diagnostics::ForeignException& e) {
            return IsScriptedRaise(e);
        }
        return false;
    }
};

}  // namespace

TEST_F(TaskLockFaultsFixture, ARaiseWhileATaskWaitsLeavesItOutOfTheQueueAndTheBracket)
{
    // Task 1 owns the lock, task 2 enters without limit.  In the rows marked HandedOver the owner
    // leaves during the wait (task 3 has queued behind task 2), so the lock reaches task 2 just
    // before the raise: it must go on to task 3, not be stranded with a task that left.
    struct Row {
        const char* Where;  // the armed point; "WaitSignal after": the wait took its signal, then raised
        bool HandedOver;
        std::vector<std::int32_t> QueueAfter;
        std::vector<std::int32_t> SignalledAfter;
    };
    const Row rows[] = {
        {"EnterProtocolStack", false, {1}, {}},
        {"GetTaskInfo", false, {1}, {}},                 // naming the tasks for the report
        {"ProcessFormatErrorRec 2", false, {1}, {}},     // the waiting report
        {"WaitSignal", false, {1}, {}},
        {"WaitSignal after", true, {3}, {3}},
        {"RemoveSignals", true, {3}, {3}},               // dropping stale hand-overs once owner
        {"LeaveProtocolStack", true, {3}, {3}},          // the bracket's leave, once owner
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Where);
        Queue({1});
        Tasks.Sent.clear();
        Tasks.Current = 2;
        const std::string where = row.Where;
        Tasks.OnWait = [&](std::int32_t, SignalRec&, std::int32_t) {
            if (row.HandedOver) {
                Lock.Queue.Entry(3) = 3;
                Lock.Queue.Count = 3;
                RemoveQueuedTask(Lock, 1);
            }
            if (where == "WaitSignal after")
                throw diagnostics::ForeignException(testing_support::ScriptedRaises::Record());
            return row.HandedOver;
        };
        if (where == "EnterProtocolStack" || where == "LeaveProtocolStack" || where == "ProcessFormatErrorRec 2")
            Errors.Raises.Arm(where);
        else if (where != "WaitSignal after")
            Tasks.Raises.Arm(where);

        EXPECT_TRUE(RaisesForeign([&] { EnterTaskLock(Lock, -1, false, true); }));
        EXPECT_EQ(Queued(), row.QueueAfter);
        EXPECT_EQ(SentTo(), row.SignalledAfter);
        EXPECT_EQ(Errors.ProtocolDepth, 0);
        EXPECT_EQ(Lock.HeldLevels.load(), 0);
        EXPECT_EQ(Lock.Queue.Recursion, 0);
        Errors.Raises.Disarm();
        Tasks.Raises.Disarm();
    }
}

TEST_F(TaskLockFaultsFixture, ALeaveWhoseHandOverRaisesStillPassesTheLockAndThenRaises)
{
    struct Row {
        const char* Where;
        int Count;
        std::vector<std::int32_t> Signalled;  // what the library recorded
    };
    const Row rows[] = {
        {"SendSignal", 1, {2}},          // raised before the signal was queued: sent again
        {"SendSignal after", 1, {2, 2}}, // raised after: sent again, the waiter drops the spare one
        {"SendSignal", 2, {}},           // raises every time: counted as delivered
        {"GetErrorInfoPtr", 1, {2}},     // saving the error state
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Where) + " x" + std::to_string(row.Count));
        Queue({1, 2, 3});
        Tasks.Sent.clear();
        Tasks.Current = 1;
        if (std::string(row.Where) == "GetErrorInfoPtr")
            Errors.Raises.Arm(row.Where, row.Count);
        else
            Tasks.Raises.Arm(row.Where, row.Count);
        EXPECT_TRUE(RaisesForeign([&] { LeaveTaskLock(Lock); }));
        EXPECT_EQ(Queued(), (std::vector<std::int32_t>{2, 3})) << "task 2 owns the lock, task 3 still waits";
        EXPECT_EQ(SentTo(), row.Signalled);
        Errors.Raises.Disarm();
        Tasks.Raises.Disarm();
    }
}

TEST_F(TaskLockFaultsFixture, TheScopeLeavesWithoutAskingTheLibraryAndLetsTheFirstExceptionWin)
{
    Tasks.Current = 1;
    {
        TaskLockScope scope(Lock, kWaitInTurn);
        ASSERT_TRUE(scope.Entered());
        Lock.Queue.Entry(2) = 4;
        Lock.Queue.Count = 2;
        // Who is leaving is known from the entry: a library that cannot tell any more does not
        // strand the lock.
        Tasks.Raises.Arm("IsInTrustedThread", 5);
        Tasks.Raises.Arm("GetTaskHandle", 5);
    }
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{4});
    Tasks.Raises.Disarm();

    // A raise in the hand-over while another exception leaves the scope: that one continues.
    Queue({});
    Tasks.Current = 4;
    EXPECT_THROW(
        {
            TaskLockScope scope(Lock, kWaitInTurn);
            Lock.Queue.Entry(2) = 5;
            Lock.Queue.Count = 2;
            Tasks.Raises.Arm("SendSignal", 2);
            throw std::runtime_error("the work failed");
        },
        std::runtime_error);
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{5});
    EXPECT_EQ(Lock.HeldLevels.load(), 0);
}

TEST_F(TaskLockFaultsFixture, AHandOverSignalForAnEarlierWaitDoesNotGiveTheLock)
{
    // Task 2 waits behind task 1.  The first signal to arrive is a stale one (task 1 still owns
    // the lock); the second comes with the real hand-over.
    Queue({1});
    Tasks.Current = 2;
    int wakes = 0;
    Tasks.OnWait = [&](std::int32_t code, SignalRec&, std::int32_t) {
        EXPECT_EQ(code, kHandOverSignal);
        if (++wakes == 2)
            RemoveQueuedTask(Lock, 1);
        return true;
    };
    EXPECT_TRUE(EnterTaskLock(Lock, 5000, false, true));
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{2});
    ASSERT_EQ(Tasks.Waits.size(), 2u);
    EXPECT_LE(Tasks.Waits[1].Timeout, 5000) << "the second wait has what is left of the time";
    // Once it owns the lock, the task drops the hand-over signals still pending for it.
    EXPECT_EQ(Tasks.Removed, (std::vector<std::vector<std::int32_t>>{{2, kHandOverSignal}}));
    LeaveTaskLock(Lock);
    EXPECT_EQ(Lock.Queue.Count, 0);
}

TEST_F(TaskLockFaultsFixture, OnlyStaleSignalsEndTheWaitByItsTimeOut)
{
    Queue({1});
    Tasks.Current = 2;
    Tasks.OnWait = [&](std::int32_t, SignalRec&, std::int32_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return true;  // a stale signal every time; task 1 never leaves
    };
    EXPECT_FALSE(EnterTaskLock(Lock, 100, false, true));
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{1});
    EXPECT_EQ(Errors.ReportsOf(137).size(), 1u);
    EXPECT_TRUE(Tasks.Removed.empty());
}

TEST_F(TaskLockFaultsFixture, ALateHandOverDropsItsSignalFromTheMailbox)
{
    // The owner leaves just as task 2's wait times out: task 2 owns the lock, and the hand-over
    // signal is still pending; left there, it would end task 2's next wait for a lock at once.
    Queue({1});
    Tasks.Current = 2;
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        RemoveQueuedTask(Lock, 1);
        record.Word2 = 1;
        return false;
    };
    EXPECT_TRUE(EnterTaskLock(Lock, 100, false, false));
    EXPECT_EQ(Tasks.Removed, (std::vector<std::vector<std::int32_t>>{{2, kHandOverSignal}}));
}
