// The task lock in queue mode with a scripted task library, and its switch to mutex mode by an
// independent thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "abi/PString.h"
#include "diagnostics/Exceptions.h"
#include "platform/Platform.h"
#include "tasks/TaskLock.h"
#include "tasks/tests/TaskLockFixture.h"

using namespace tasks;
using tasks::testing::TaskLockFixture;

// Runs the task lock against a scripted task library and error library, so that one thread can
// play several tasks. The first queue entry is the owner and the entries behind it wait in order.
// A test seeds them with Queue, names the caller in Tasks.Current, calls EnterTaskLock or
// LeaveTaskLock and reads the line back with Queued. Tasks.OnWait runs inside the caller's wait
// and changes the queue as another task would. Later tests clear Tasks.Trusted or use real
// threads, which gives the lock a mutex that stays.
TEST_F(TaskLockFixture, ReEntriesCountAsRecursionAndTheLastLeaveHandsOver)
{
    Tasks.Current = 1;
    ASSERT_TRUE(EnterTaskLock(Lock, -1, false, true));
    ASSERT_TRUE(EnterTaskLock(Lock, -1, false, true));
    ASSERT_TRUE(EnterTaskLock(Lock, -1, false, true));
    EXPECT_EQ(Lock.Queue.Recursion, 2);
    // Entries count from 1 and task 1 holds entry 1, so writing entry 2 and the count by hand
    // queues task 5 without a second caller.
    Lock.Queue.Entry(2) = 5;  // a task that waits meanwhile
    Lock.Queue.Count = 2;
    LeaveTaskLock(Lock);
    EXPECT_EQ(Lock.Queue.Recursion, 1);
    LeaveTaskLock(Lock);
    EXPECT_EQ(Lock.Queue.Recursion, 0);
    // Recursion 0 still means one level held. The three enters gave 2, two leaves brought it to 0,
    // and only the third leave may signal task 5.
    EXPECT_TRUE(Tasks.Sent.empty());
    LeaveTaskLock(Lock);
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{5});
    ASSERT_EQ(Tasks.Sent.size(), 1u);
    EXPECT_EQ(Tasks.Sent[0].Task, 5);
    // The waiting side waits for this same code, as AWaitIsReportedAndAHandOverGivesTheLock
    // checks; if the two differed, a hand-over would wake nobody.
    EXPECT_EQ(Tasks.Sent[0].Code, 7);
    EXPECT_EQ(Lock.HeldLevels.load(), 0);
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_F(TaskLockFixture, AFullQueueRefusesTheNextTask)
{
    std::vector<std::int32_t> full;
    for (std::int32_t i = 0; i < kTaskLockQueueSize; ++i)
        full.push_back(1000 + i);
    // Entry 1 becomes task 1000, the owner, and no slot is left for task 5.
    Queue(full);
    Tasks.Current = 5;
    // The refusal comes back as false even for a caller with no time limit, and nothing already
    // queued is pushed out.
    EXPECT_FALSE(EnterTaskLock(Lock, -1, false, true));
    EXPECT_EQ(Queued(), full);
    // The task named here is the owner at the head, 1000, and not the refused caller, 5. It has no
    // task entry, hence the "Illegal task" name.
    EXPECT_EQ(Texts(136), std::vector<std::string>{"Critical section queue overflow. Current task \"Illegal task N 1000\"(1000)"});
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_F(TaskLockFixture, FirstJoinsAtTheHeadOfTheWaitingLine)
{
    Queue({1, 2, 3});
    Tasks.Current = 4;
    std::vector<std::int32_t> duringWait;
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        // The line has to be copied during the wait, because a caller whose wait fails is already
        // out of the queue when EnterTaskLock returns.
        duringWait = Queued();
        record.Word2 = 1;
        return false;
    };
    EXPECT_FALSE(EnterTaskLock(Lock, 500, true, false));
    // The head of the waiting line is entry 2: task 4 passes tasks 2 and 3 but never the owner in
    // entry 1.
    EXPECT_EQ(duringWait, (std::vector<std::int32_t>{1, 4, 2, 3}));
    EXPECT_EQ(Queued(), (std::vector<std::int32_t>{1, 2, 3})) << "a failed wait leaves the queue";
    Tasks.Current = 5;
    EXPECT_FALSE(EnterTaskLock(Lock, 500, false, false));
    EXPECT_EQ(duringWait, (std::vector<std::int32_t>{1, 2, 3, 5}));
}

TEST_F(TaskLockFixture, TimeoutZeroOnAHeldLockAnswersAtOnce)
{
    Queue({1, 2});
    Tasks.Current = 3;
    // With time-out 0 the caller may not join, report or wait; otherwise a mere try would leave
    // traces in the queue or the error log.
    EXPECT_FALSE(EnterTaskLock(Lock, 0, false, true));
    EXPECT_EQ(Queued(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(Errors.Reports.empty());
    EXPECT_TRUE(Tasks.Waits.empty());
}

TEST_F(TaskLockFixture, AWaitIsReportedAndAHandOverGivesTheLock)
{
    Queue({1});
    Tasks.Current = 2;
    Tasks.OnWait = [&](std::int32_t code, SignalRec&, std::int32_t timeout) {
        EXPECT_EQ(code, 7);
        EXPECT_EQ(timeout, -1);
        // Task 2 has joined as {1, 2} by now. Removing task 1 moves it to the head, and being at
        // the head is what makes it the owner.
        RemoveQueuedTask(Lock, 1);  // the owner leaves and signals
        return true;
    };
    EXPECT_TRUE(EnterTaskLock(Lock, -1, false, true));
    // The text still names task 1 as the holder, since the report is made before the wait in which
    // task 1 leaves.
    EXPECT_EQ(Texts(2), std::vector<std::string>{
                            "Critical section waiting. Locked by task \"task1\"(1). Waiting task \"task2\"(2)"});
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{2});
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_F(TaskLockFixture, AFailedWaitReportsTheTimeOutWithAllStacks)
{
    // The queue runs from {1, 3} to {1, 3, 2} when task 2 joins, to {3, 2} when task 1 goes, and
    // to {3} once the failed caller is taken out.
    Queue({1, 3});
    Tasks.Current = 2;
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        RemoveQueuedTask(Lock, 1);  // the owner changes meanwhile: now task 3
        // A false return with Word2 set to 1 is how the scripted library says that the time ran
        // out.
        record.Word2 = 1;
        return false;
    };
    EXPECT_FALSE(EnterTaskLock(Lock, 200, false, true));
    // Both owners appear: task 3, read after the wait, and task 1, remembered from before it.
    EXPECT_EQ(Texts(137), std::vector<std::string>{"Critical section waiting time-out. Locked by task \"task3\"(3). "
                                                   "Waiting task \"task2\"(2), initially locked by task1, task stack printed"});
    EXPECT_EQ(Errors.Cleared, std::vector<std::int32_t>{137});
    EXPECT_EQ(Tasks.PrintAllStacksCalls, 1);
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{3});
}

TEST_F(TaskLockFixture, AHandOverAtTheLastMomentStillGivesTheLock)
{
    Queue({1});
    Tasks.Current = 2;
    // The wait itself fails, yet task 2 is at the head by then. The place in the queue decides the
    // result; answering false here would leave the lock owned by a task that believes it has none.
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        RemoveQueuedTask(Lock, 1);
        record.Word2 = 1;
        return false;
    };
    EXPECT_TRUE(EnterTaskLock(Lock, 100, false, true));
    EXPECT_EQ(Texts(137).size(), 1u) << "the time-out is reported all the same";
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{2});
}

TEST_F(TaskLockFixture, TheDestroyedMarkEndsTheWait)
{
    // The same mark ends both waits, but a limited wait answers false while an unlimited one
    // raises.
    struct Row { std::int32_t Timeout; bool Raises; };
    for (const Row row : {Row{100, false}, Row{-1, true}}) {
        Queue({1});
        // Texts compares the whole list of reports, so the first row's report must go before the
        // second row runs.
        Errors.Reports.clear();
        Tasks.Current = 2;
        Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
            // The signal does arrive, but Word3 marks it as a destruction rather than a hand-over,
            // and Word4 carries the task that the message names.
            record.Word3 = 1;
            record.Word4 = 9;
            return true;
        };
        if (row.Raises) {
            EXPECT_THROW(EnterTaskLock(Lock, row.Timeout, false, true), diagnostics::ProcessErrorException);
        } else {
            EXPECT_FALSE(EnterTaskLock(Lock, row.Timeout, false, true));
        }
        EXPECT_EQ(Texts(148), std::vector<std::string>{
                                  "Critical section destroied by task \"task9\"(9). Waiting task \"task2\"(2)"});
        EXPECT_EQ(Queued(), (std::vector<std::int32_t>{1, 2})) << "the destroyed lock is not touched";
        EXPECT_EQ(Errors.ProtocolDepth, 0);
    }
}

TEST_F(TaskLockFixture, ARaisedWaitReportLeavesTheQueueAndTheBracket)
{
    Errors.RaiseCodes.insert(2);
    Queue({1});
    Tasks.Current = 2;
    EXPECT_THROW(EnterTaskLock(Lock, -1, false, true), diagnostics::ProcessErrorException);
    // Task 2 must be gone although the report raised. An entry left behind would later be handed
    // the lock with nobody there to leave it.
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{1});
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_F(TaskLockFixture, AnOwnerLeavingOnAnExceptionPassesTheLockOn)
{
    // The lock reaches the task just as its time-out report raises: it must not strand task 3.
    Errors.RaiseCodes.insert(137);
    Queue({1});
    Tasks.Current = 2;
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        // Entry 3 is right only because task 2 already sits in entry 2. The queue goes from {1, 2,
        // 3} to {2, 3}, so task 2 owns the lock when the report raises.
        Lock.Queue.Entry(3) = 3;  // task 3 joins behind task 2
        Lock.Queue.Count = 3;
        RemoveQueuedTask(Lock, 1);
        record.Word2 = 1;
        return false;
    };
    EXPECT_THROW(EnterTaskLock(Lock, 100, false, true), diagnostics::ProcessErrorException);
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{3});
    ASSERT_FALSE(Tasks.Sent.empty());
    EXPECT_EQ(Tasks.Sent.back().Task, 3);
}

TEST_F(TaskLockFixture, LeaveSkipsTasksThatCannotBeSignalled)
{
    Queue({1, 2, 3, 4});
    Tasks.Current = 1;
    Tasks.Unreachable = {2, 3};
    LeaveTaskLock(Lock);
    EXPECT_EQ(Queued(), std::vector<std::int32_t>{4});
    // Failed attempts are recorded too: tasks 2 and 3 come first, so task 4 is the third.
    ASSERT_EQ(Tasks.Sent.size(), 3u);
    EXPECT_EQ(Tasks.Sent[2].Task, 4);

    Queue({1, 2});
    Tasks.Unreachable = {2};
    LeaveTaskLock(Lock);
    EXPECT_EQ(Lock.Queue.Count, 0) << "no task can be signalled: the lock ends free";
}

TEST_F(TaskLockFixture, ALeaveByATaskThatDoesNotHoldTheLockChangesNothing)
{
    Queue({1, 2});
    // Task 7 is not in the queue at all. A leave that dropped the head without comparing it with
    // the caller would take the lock from task 1.
    Tasks.Current = 7;
    LeaveTaskLock(Lock);
    EXPECT_EQ(Queued(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(Tasks.Sent.empty());
}

TEST_F(TaskLockFixture, LeaveKeepsTheErrorLibrarysCurrentError)
{
    auto* info = reinterpret_cast<ErrorInfo*>(Errors.Block().data());
    info->InfoCode = 77;
    StorePString(info->InfoText, "being handled");
    Queue({1, 2});
    Tasks.Current = 1;
    // The hand-over fails and code 2 is set to raise, yet the leave must neither throw nor
    // overwrite the error seeded above.
    Tasks.Unreachable = {2};
    Errors.RaiseCodes.insert(2);
    LeaveTaskLock(Lock);
    EXPECT_EQ(info->InfoCode, 77);
    EXPECT_EQ(LoadPString(info->InfoText), "being handled");
}

TEST_F(TaskLockFixture, RemoveQueuedTaskTakesOnlyTheFirstOccurrence)
{
    struct Row { std::vector<std::int32_t> Before; std::int32_t Task; std::vector<std::int32_t> After; };
    // Removal closes the gap and keeps the order. With {1, 2, 2} one 2 stays, an unknown task
    // changes nothing, and removing the head makes the next task the owner.
    const Row rows[] = {
        {{1, 2, 3}, 2, {1, 3}}, {{1, 2, 3}, 3, {1, 2}}, {{1, 2, 3}, 1, {2, 3}},
        {{1, 2, 2}, 2, {1, 2}}, {{1, 2, 3}, 9, {1, 2, 3}}, {{4}, 4, {}},
    };
    for (const Row& row : rows) {
        Queue(row.Before);
        RemoveQueuedTask(Lock, row.Task);
        EXPECT_EQ(Queued(), row.After) << "removing " << row.Task;
    }
}

TEST_F(TaskLockFixture, TaskNamesForMessages)
{
    TaskInfo undefined{};
    Tasks.Infos[12] = undefined;
    TaskInfo tooLong{};
    tooLong.Defined = 1;
    tooLong.Name[0] = 200;  // a length byte past the field
    std::memset(tooLong.Name + 1, 'n', sizeof tooLong.Name - 1);
    Tasks.Infos[13] = tooLong;
    EXPECT_EQ(GetTaskName(3), "task3");
    EXPECT_EQ(GetTaskName(12), "Undefined task N 12");
    EXPECT_EQ(GetTaskName(99), "Illegal task N 99");
    // The name is cut to 87 characters instead of following the length byte to 200, which would
    // read beyond the field.
    EXPECT_EQ(GetTaskName(13), std::string(87, 'n'));
}

TEST(TimeoutElapsed, SignedDifferenceWithWrapAround)
{
    struct Row { std::uint32_t Start, Now; std::int32_t Timeout; bool Elapsed; };
    // The time must be exceeded, not just reached: 100 of 100 is not elapsed, 101 is. From
    // 0xFFFFFF00 to 0x10 is 272 across the wrap, over 200 but under 300. A start later than now
    // gives -1000, which an unsigned comparison would take for a huge elapsed time. Time-out -1
    // never elapses.
    const Row rows[] = {
        {1000, 1100, 100, false}, {1000, 1101, 100, true}, {1000, 5000, -1, false},
        {0xFFFFFF00u, 0x10u, 200, true}, {0xFFFFFF00u, 0x10u, 300, false}, {1000, 1000, 0, false},
        {1000, 1001, 0, true}, {2000, 1000, 10, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TimeoutElapsed(row.Start, row.Now, row.Timeout), row.Elapsed)
            << row.Start << " " << row.Now << " " << row.Timeout;
}

TEST_F(TaskLockFixture, AnIndependentThreadSwitchesTheLockToAMutexForGood)
{
    Tasks.Trusted = false;
    EXPECT_TRUE(EnterTaskLock(Lock, -1, false, true));
    ASSERT_NE(Lock.Mutex, nullptr);
    EXPECT_EQ(Lock.HeldLevels.load(), 1);
    LeaveTaskLock(Lock);
    EXPECT_EQ(Lock.HeldLevels.load(), 0);

    Tasks.Trusted = true;  // a task now waits for the mutex, not in the queue
    EXPECT_TRUE(EnterTaskLock(Lock, 0, false, true));
    // The entrant holds the lock and is still not in the queue, so the mutex alone keeps others
    // out from now on.
    EXPECT_EQ(Lock.Queue.Count, 0);
    LeaveTaskLock(Lock);
    EXPECT_EQ(Lock.HeldLevels.load(), 0);
}

TEST_F(TaskLockFixture, AnIndependentThreadGivesUpAfterItsTimeoutButTheMutexStays)
{
    // Task 1 never leaves, so the independent thread waits for an empty queue until its 100 ms are
    // over.
    Queue({1});
    Tasks.Trusted = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(EnterTaskLock(Lock, 100, false, true));
    // Only the lower bound is checked, as a busy machine may lengthen the wait at will.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_NE(Lock.Mutex, nullptr);
    // Clearing the count stands for the owner's leave; the mutex is then the only thing left to
    // acquire.
    Lock.Queue.Count = 0;
    EXPECT_TRUE(EnterTaskLock(Lock, 0, false, true)) << "the next entrant acquires the mutex at once";
    LeaveTaskLock(Lock);
}

TEST_F(TaskLockFixture, TheOwnerReEntersWhileAnIndependentThreadWaitsForTheQueue)
{
    // Task 1 holds the lock on this thread; an independent thread switches the lock and waits for
    // the queue to empty.  The owner's re-entry must not wait for that thread's mutex.
    Tasks.Current = 1;
    // Only this thread counts as a task; the one started below is independent.
    Tasks.TrustedThread = platform::CurrentThreadId();
    ASSERT_TRUE(EnterTaskLock(Lock, -1, false, true));
    std::atomic<bool> independentGotIt{false};
    std::thread independent([&] {
        independentGotIt = EnterTaskLock(Lock, 5000, false, true);
        LeaveTaskLock(Lock);
    });
    // The re-entry proves something only after the switch, so the test holds back until the mutex
    // exists.
    while (Lock.Mutex == nullptr)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The owner must be recognised by its queue entry first. Waiting for the mutex would block
    // both sides: the other thread waits for the queue to empty, which only this thread can bring
    // about.
    EXPECT_TRUE(EnterTaskLock(Lock, -1, false, true));
    EXPECT_EQ(Lock.Queue.Recursion, 1);
    LeaveTaskLock(Lock);
    LeaveTaskLock(Lock);
    independent.join();
    EXPECT_TRUE(independentGotIt.load());
    EXPECT_EQ(Lock.HeldLevels.load(), 0);
}

// In mutex mode a thread that holds the mutex re-enters without waiting for it again and
// gives it back only at its last leave; another thread gets it then, and not before.  A
// leave by a thread that does not hold it changes nothing.
TEST_F(TaskLockFixture, MutexModeReEntriesStayWithTheThreadUntilItsLastLeave)
{
    Tasks.Trusted = false;
    ASSERT_TRUE(EnterTaskLock(Lock, -1, false, true));
    ASSERT_TRUE(EnterTaskLock(Lock, -1, false, true));
    ASSERT_TRUE(EnterTaskLock(Lock, 0, false, true));
    // Recursion leaves out the first entry while HeldLevels counts it, hence 2 and 3 after three
    // enters.
    EXPECT_EQ(Lock.Owned.Recursion, 2);
    EXPECT_EQ(Lock.HeldLevels.load(), 3);

    // The try needs a thread of its own, because this thread would re-enter and always succeed
    // while it holds the mutex.
    auto otherThreadEnters = [&] {
        bool entered = false;
        std::thread other([&] {
            entered = EnterTaskLock(Lock, 0, false, false);
            if (entered)
                LeaveTaskLock(Lock);
            else
                LeaveTaskLock(Lock);  // a leave without the mutex changes nothing
        });
        other.join();
        return entered;
    };
    LeaveTaskLock(Lock);
    LeaveTaskLock(Lock);
    EXPECT_FALSE(otherThreadEnters()) << "one level is still held";
    EXPECT_EQ(Lock.HeldLevels.load(), 1);
    LeaveTaskLock(Lock);
    EXPECT_EQ(Lock.HeldLevels.load(), 0);
    // Thread 0 stands for no owner, so a later entrant cannot be mistaken for a re-entry.
    EXPECT_EQ(Lock.Owned.Thread.load(), 0u);
    EXPECT_TRUE(otherThreadEnters()) << "the last leave gave the mutex back";
    EXPECT_EQ(Lock.HeldLevels.load(), 0);
}
