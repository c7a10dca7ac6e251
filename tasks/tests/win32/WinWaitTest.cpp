// The task-aware handle wait against the scripted task library: satisfied and zero waits, bad
// arguments, independent threads, events, mutexes (released and abandoned), time-outs, the
// spare object, concurrent waits, stale answers and failed signal waits.
#include "tasks/WinWait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tasks/TaskLibrary.h"
#include "tasks/WaitObject.h"
#include "tasks/tests/win32/ScriptedTaskLibrary.h"
#include "tasks/tests/win32/WaitTestSupport.h"
#include "tests/support/FakeErrorLibrary.h"

namespace tasks::testing {
namespace {

// Drives WinWaitForMultipleObjects from the test's own thread, which the scripted library knows as
// task 1, while helper threads set events, release or abandon mutexes or inject signals. Most
// helpers first block in AwaitTaskWaiting, so they act only when the task is already inside the
// library's wait and its first poll is over. Each test then checks the answer together with what
// the library recorded: trusted queries, wait calls, removals and sent signals. The spare wait
// object and WaitSequence outlive a single wait, so the fixture destroys the spare after each
// test, and tests of sequence numbers compare with a number read or stored earlier.
constexpr std::int32_t kTask = 1;
constexpr std::int32_t kOtherTask = 2;
constexpr std::int32_t kLong = 20000;  // a time-out no passing test reaches

class WinWaitTest : public ::testing::Test {
protected:
    // Applies to the calling thread, which is the one that runs the test body. Another thread must
    // call BecomeTask itself to wait as a task.
    void SetUp() override { Lib.BecomeTask(kTask); }
    // Runs before the members are destroyed, so Lib and Errors still exist while the spare object
    // goes.
    void TearDown() override { DestroySpareWaitObject(); }

    // Sets the event once the task waits inside the library (on a helper thread).
    void SetWhenWaiting(HANDLE event, std::int32_t task = kTask)
    {
        // If the task never gets into the library, the event stays unset and the wait ends by its
        // time-out, so the test fails on the answer instead of passing through the first poll.
        Setters.push_back(std::make_unique<TestThread>([this, event, task] {
            if (Lib.AwaitTaskWaiting(task))
                SetEvent(event);
        }));
    }

    // One wait on the test's task, answered by the event at index, which is set once the task
    // waits; the signal the wait thread sent for it.
    SentSignal WaitForLaterEvent(std::uint32_t count, std::uint32_t index)
    {
        std::vector<KernelHandle> events(count);
        std::vector<HANDLE> handles;
        for (auto& event : events) {
            // The handles stay in creation order, so the index of the event set is also the answer
            // expected from the wait.
            event.Reset(NewEvent());
            handles.push_back(event.Get());
        }
        // The library keeps the signals of earlier waits in the same test, so only the growth by
        // one belongs to this wait.
        const std::size_t sentBefore = Lib.Sent().size();
        SetWhenWaiting(handles[index]);
        EXPECT_EQ(WinWaitForMultipleObjects(count, handles.data(), kLong), index);
        // The helper served this wait only; dropped here, helpers do not pile up in Setters when a
        // test calls this in a loop.
        Setters.clear();
        const std::vector<SentSignal> sent = Lib.Sent();
        EXPECT_EQ(sent.size(), sentBefore + 1);
        // EXPECT_EQ does not leave the function, so an empty list can get this far, and back() on
        // it would be undefined.
        return sent.empty() ? SentSignal{} : sent.back();
    }

    testing_support::FakeErrorLibrary Errors;
    ScriptedTaskLibrary Lib;
    // Declared last and so destroyed first: the helpers use Lib through the captured this pointer.
    std::vector<std::unique_ptr<TestThread>> Setters;
};

TEST_F(WinWaitTest, SatisfiedWaitCostsOnePollAndNoWaitThread)
{
    for (std::int32_t timeout : {0, 50, -1}) {
        SCOPED_TRACE("timeout " + std::to_string(timeout));
        KernelHandle never(NewEvent());
        // Two units: a second poll would take the second one.
        KernelHandle semaphore(CreateSemaphoreA(nullptr, 2, 2, nullptr));
        const HANDLE handles[2] = {never.Get(), semaphore.Get()};
        EXPECT_EQ(WinWaitForMultipleObjects(2, handles, timeout), 1u);
        LONG left = -1;
        // ReleaseSemaphore stores the count from before the release. Of two units one poll takes
        // one, so left is 1; a second poll would make it 0. Had the wait taken nothing, the
        // release would exceed the maximum of 2 and fail, leaving -1.
        ReleaseSemaphore(semaphore.Get(), 1, &left);
        EXPECT_EQ(left, 1);
    }
    // No query even with time-outs 50 and -1: the poll comes before the question whether the
    // thread is a task.
    EXPECT_EQ(Lib.TrustedQueries(), 0);
    EXPECT_EQ(Lib.WaitCalls(), 0);
    EXPECT_TRUE(Lib.Removals().empty());
}

TEST_F(WinWaitTest, ZeroTimeOutAnswersTimeOutAtOnce)
{
    KernelHandle never(NewEvent());
    const HANDLE handle = never.Get();
    EXPECT_EQ(WinWaitForMultipleObjects(1, &handle, 0), kWaitTimedOut);
    // With time-out 0 the failed poll is already the answer, so the kind of thread does not matter
    // and is not asked.
    EXPECT_EQ(Lib.TrustedQueries(), 0);
    EXPECT_EQ(Lib.WaitCalls(), 0);
}

TEST_F(WinWaitTest, BadArgumentsAreRefusedBeforeAnyWait)
{
    KernelHandle set(NewEvent(true, true));
    // A wait for any one handle accepts duplicates. As the event is set, a count wrongly accepted
    // would answer 0 at once instead of lasting for kLong.
    std::vector<HANDLE> many(64, set.Get());
    struct Case {
        const char* Name;
        std::uint32_t Count;
        const HANDLE* Handles;
    } cases[] = {
        {"no handles", 0, many.data()},
        {"one more than the wait thread can add its cancel event to", 64, many.data()},
        {"null array", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A marker value, so that an ERROR_INVALID_PARAMETER left over from the row before cannot
        // pass for this one's.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(WinWaitForMultipleObjects(c.Count, c.Handles, kLong), 0xFFFFFFFFu);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(Lib.TrustedQueries(), 0);
    // 63 is the most a wait takes.
    EXPECT_EQ(WinWaitForMultipleObjects(63, many.data(), kLong), 0u);
}

// What such a thread answers is tested over both libraries (TaskLibrariesWaitTest.cpp); here,
// that it only asks whether it is a trusted thread.
TEST_F(WinWaitTest, IndependentThreadNeitherWaitsForNorSendsSignals)
{
    // The helper thread never calls BecomeTask. Its first wait runs out after 30 ms; its second
    // ends when the event is set, long before kLong. The answers are ignored here.
    WaitOnAThreadThatIsNoTask(kLong);
    EXPECT_GE(Lib.TrustedQueries(), 1);
    EXPECT_EQ(Lib.WaitCalls(), 0);
    EXPECT_TRUE(Lib.Removals().empty());
    EXPECT_TRUE(Lib.Sent().empty());
}

TEST_F(WinWaitTest, EventSetLaterWakesTheTaskWithItsIndex)
{
    std::int32_t previousNumber = 0;
    for (std::uint32_t index : {0u, 1u, 2u}) {
        SCOPED_TRACE("index " + std::to_string(index));
        const SentSignal sent = WaitForLaterEvent(3, index);
        EXPECT_EQ(sent.Task, kTask);
        EXPECT_EQ(sent.Code, kWaitDoneSignal);
        EXPECT_EQ(sent.Data1, 0);  // an event: the wait thread's result stands
        EXPECT_EQ(sent.Data3, 0);
        EXPECT_NE(sent.SenderThreadId, GetCurrentThreadId());
        // The first round has no predecessor to compare with: WaitSequence runs on from earlier
        // tests, so its start is not known.
        if (index > 0) {
            EXPECT_EQ(sent.Data2, previousNumber + 1);
        }
        previousNumber = sent.Data2;
        const std::vector<RemoveCall> removals = Lib.Removals();
        // ASSERT, because back() below needs at least one element.
        ASSERT_FALSE(removals.empty());
        EXPECT_EQ(removals.back()[0], kTask);
        EXPECT_EQ(removals.back()[1], kWaitDoneSignal);
        EXPECT_EQ(removals.back()[3], 12);
    }
    EXPECT_EQ(Errors.ProtocolDepth, 0);
    EXPECT_TRUE(Errors.Reports.empty());
}

TEST_F(WinWaitTest, ProtocolStackBracketIsOpenWhileTheTaskWaits)
{
    KernelHandle event(NewEvent());
    int depthWhileWaiting = -1;
    TestThread setter([&] {
        if (Lib.AwaitTaskWaiting(kTask)) {
            // Read before the event is set, while the task is still blocked and cannot close the
            // bracket. The start value -1 would show that this line never ran.
            depthWhileWaiting = Errors.ProtocolDepth;
            SetEvent(event.Get());
        }
    });
    const HANDLE handle = event.Get();
    EXPECT_EQ(WinWaitForMultipleObjects(1, &handle, kLong), 0u);
    // The helper uses locals of this test by reference, so it must be finished before they are
    // read and go out of scope.
    setter.Join();
    EXPECT_EQ(depthWhileWaiting, 1);
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_F(WinWaitTest, MutexReleasedByAnotherThreadEndsOwnedByTheTask)
{
    KernelHandle never(NewEvent());
    KernelHandle mutex(NewMutex());
    KernelHandle owned(NewEvent());
    TestThread owner([&] {
        WaitForSingleObject(mutex.Get(), INFINITE);
        SetEvent(owned.Get());
        Lib.AwaitTaskWaiting(kTask);
        ReleaseMutex(mutex.Get());
    });
    // Without this handshake the task's first poll could find the mutex still free and take it,
    // and no wait thread would be involved.
    WaitForSingleObject(owned.Get(), INFINITE);
    const HANDLE handles[2] = {never.Get(), mutex.Get()};
    EXPECT_EQ(WinWaitForMultipleObjects(2, handles, kLong), 1u);
    owner.Join();
    ASSERT_EQ(Lib.Sent().size(), 1u);
    EXPECT_EQ(Lib.Sent()[0].Data1, 1);  // taken and given back: the task polls again
    // The task's own thread owns it, once; the wait thread kept nothing.
    EXPECT_NE(ReleaseMutex(mutex.Get()), FALSE);
    // A mutex counts each acquisition by its owner. One release that succeeds and a second that
    // fails prove the task's thread took it exactly once.
    EXPECT_EQ(ReleaseMutex(mutex.Get()), FALSE);
    DWORD takenElsewhere = WAIT_FAILED;
    // Asked from a third thread, because an owner's own wait always succeeds and would hide a
    // mutex that is still held.
    TestThread other([&] {
        takenElsewhere = WaitForSingleObject(mutex.Get(), 0);
        ReleaseMutex(mutex.Get());
    });
    other.Join();
    EXPECT_EQ(takenElsewhere, static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(WinWaitTest, AbandonedMutexEndsOwnedByTheTask)
{
    // Windows answers 128 plus the index for an abandoned mutex, so index 2 gives 130 when the
    // task's own poll takes it. During the wait, the wait thread takes and releases it first,
    // which uses up the abandoned state: the task then gets plain 2, and the signal carries -1
    // instead of the 1 of a mutex released normally. Data1 is not compared in the rows abandoned
    // before the wait, since they send no signal.
    struct Case {
        std::uint32_t Index;
        bool DuringWait;        // abandoned after the task's first poll
        std::uint32_t Result;   // the poll sees the abandonment; behind the wait thread, its
                                // release leaves a plain mutex for the task's second poll
        std::int32_t Data1;     // of the wait thread's signal
    } cases[] = {
        {0, false, 128, 0},
        {2, false, 130, 0},
        {0, true, 0, -1},
        {2, true, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.Index) + (c.DuringWait ? " during the wait" : " before"));
        KernelHandle events[2] = {KernelHandle(NewEvent()), KernelHandle(NewEvent())};
        KernelHandle mutex(NewMutex());
        KernelHandle owned(NewEvent());
        std::vector<HANDLE> handles = {events[0].Get(), events[1].Get()};
        // Index 0 gives mutex, event, event; index 2 gives event, event, mutex.
        handles.insert(handles.begin() + c.Index, mutex.Get());
        TestThread owner([&] {
            WaitForSingleObject(mutex.Get(), INFINITE);
            SetEvent(owned.Get());
            if (c.DuringWait)
                Lib.AwaitTaskWaiting(kTask);
        });  // ends owning the mutex
        WaitForSingleObject(owned.Get(), INFINITE);
        // A mutex is abandoned only when its owner thread has ended, so these rows join first. In
        // the others the owner must still hold it at the task's first poll.
        if (!c.DuringWait)
            owner.Join();
        const std::size_t sentBefore = Lib.Sent().size();
        EXPECT_EQ(WinWaitForMultipleObjects(3, handles.data(), kLong), c.Result);
        owner.Join();
        const std::vector<SentSignal> sent = Lib.Sent();
        if (c.DuringWait) {
            ASSERT_EQ(sent.size(), sentBefore + 1);
            EXPECT_EQ(sent.back().Data1, c.Data1);
        } else {
            EXPECT_EQ(sent.size(), sentBefore);
        }
        // An abandoned mutex still passes to the waiter, so in all four rows the task must release
        // it exactly once.
        EXPECT_NE(ReleaseMutex(mutex.Get()), FALSE);
        EXPECT_EQ(ReleaseMutex(mutex.Get()), FALSE);
    }
}

TEST_F(WinWaitTest, TimeOutAnswers258)
{
    KernelHandle never(NewEvent());
    const HANDLE handle = never.Get();
    for (std::int32_t timeout : {1, 50}) {
        SCOPED_TRACE("timeout " + std::to_string(timeout));
        EXPECT_EQ(WinWaitForMultipleObjects(1, &handle, timeout), kWaitTimedOut);
    }
    // Unlike a time-out of 0, both of these reach the library's signal wait, at least once each.
    EXPECT_GE(Lib.WaitCalls(), 2);
    EXPECT_EQ(Errors.ProtocolDepth, 0);
    EXPECT_TRUE(Errors.Reports.empty());  // a time-out is no failure of the signal wait
}

TEST_F(WinWaitTest, RepeatedWaitsShareTheSpareObjectsThread)
{
    std::vector<SentSignal> sent;
    // The indexes go 0, 1, 0, 1, so the same thread must serve changing handles and positions.
    for (std::uint32_t round = 0; round < 4; ++round)
        sent.push_back(WaitForLaterEvent(2, round % 2));
    for (const SentSignal& s : sent)
        EXPECT_EQ(s.SenderThreadId, sent[0].SenderThreadId);
}

TEST_F(WinWaitTest, ConcurrentWaitGetsItsOwnObjectAndTheFirstBackBecomesTheSpare)
{
    KernelHandle forFirst(NewEvent());
    KernelHandle forSecond(NewEvent());
    std::uint32_t secondResult = 0xFFFFFFFFu;
    TestThread second([&] {
        Lib.BecomeTask(kOtherTask);
        const HANDLE handle = forSecond.Get();
        secondResult = WinWaitForMultipleObjects(1, &handle, kLong);
    });
    // The second task must hold its wait object before the first task waits; otherwise the two
    // waits could use one object in turn.
    ASSERT_TRUE(Lib.AwaitTaskWaiting(kOtherTask));

    // The first task's wait ends first: its object becomes the spare.
    SetWhenWaiting(forFirst.Get());
    const HANDLE first = forFirst.Get();
    EXPECT_EQ(WinWaitForMultipleObjects(1, &first, kLong), 0u);
    Setters.clear();
    // The second one's ends with a spare in place: its object is destroyed.
    SetEvent(forSecond.Get());
    second.Join();
    EXPECT_EQ(secondResult, 0u);

    const std::vector<SentSignal> sent = Lib.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Task, kTask);
    EXPECT_EQ(sent[1].Task, kOtherTask);
    EXPECT_NE(sent[0].SenderThreadId, sent[1].SenderThreadId);
    // A wait of zero length on a thread handle times out while the thread runs. The first wait's
    // thread lives on with the spare, while the second's has ended with code 0.
    EXPECT_EQ(WaitForSingleObject(Lib.SenderThread(0), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(EndedWithCodeZero(Lib.SenderThread(1)));

    // Only the spare is left, so this wait must be answered by the thread that served the first
    // task.
    const SentSignal next = WaitForLaterEvent(1, 0);
    EXPECT_EQ(next.SenderThreadId, sent[0].SenderThreadId);
}

TEST_F(WinWaitTest, StaleAnswerOfAnEarlierWaitIsSkipped)
{
    KernelHandle never(NewEvent());
    KernelHandle event(NewEvent());
    TestThread sender([&] {
        if (!Lib.AwaitTaskWaiting(kTask))
            return;
        // An answer with data 0 to the wait before this one.
        const std::int32_t current = static_cast<std::int32_t>(WaitSequence.load() - 1);
        // WaitSequence holds the number of the next wait. If it reads 8, the task now waits under
        // 7 and the injected answer carries 6. Taken as valid, its data 0 would end the wait
        // before the event is set.
        Lib.Inject(kTask, kWaitDoneSignal, 0, current - 1);
        // Gives the task time to take the stale answer and wait again before the real one comes,
        // which is why at least two wait calls are expected.
        Sleep(20);
        SetEvent(event.Get());
    });
    const HANDLE handles[2] = {never.Get(), event.Get()};
    EXPECT_EQ(WinWaitForMultipleObjects(2, handles, kLong), 1u);
    EXPECT_GE(Lib.WaitCalls(), 2);
}

TEST_F(WinWaitTest, SequenceNumberWrapsAround)
{
    // The wait takes the stored number and then increments it: 0xFFFFFFFF reads as -1 in the
    // signed signal data, and the next wait gets 0.
    WaitSequence.store(0xFFFFFFFFu);
    EXPECT_EQ(WaitForLaterEvent(1, 0).Data2, -1);
    EXPECT_EQ(WaitForLaterEvent(1, 0).Data2, 0);
}

TEST_F(WinWaitTest, FailedSignalWaitIsReportedAndAnswersTimeOut)
{
    KernelHandle never(NewEvent());
    const HANDLE handle = never.Get();
    // Only one signal wait fails, so the answer comes at once and not after the 20 seconds of
    // kLong.
    Lib.FailNextWaits(1);
    EXPECT_EQ(WinWaitForMultipleObjects(1, &handle, kLong), kWaitTimedOut);
    const auto reports = Errors.ReportsOf(kWaitSignalErrorCode);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Text, "Error waiting signal in WinWaitForMultipleObjects");
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_F(WinWaitTest, RaisedReportLeavesTheBracketAndGivesTheObjectBack)
{
    // Leaves a spare object behind and notes its thread, for the comparison at the end.
    const DWORD waitThread = WaitForLaterEvent(1, 0).SenderThreadId;
    // Makes the report throw, so the wait is left by an exception instead of a return.
    Errors.RaiseCodes.insert(kWaitSignalErrorCode);
    KernelHandle never(NewEvent());
    const HANDLE handle = never.Get();
    Lib.FailNextWaits(1);
    EXPECT_ANY_THROW(WinWaitForMultipleObjects(1, &handle, kLong));
    EXPECT_EQ(Errors.ProtocolDepth, 0);
    // The same thread answers again, so the object went back as the spare while the exception
    // passed. The code is still set to raise, but this wait does not fail and reports nothing.
    EXPECT_EQ(WaitForLaterEvent(1, 0).SenderThreadId, waitThread);
}

}  // namespace
}  // namespace tasks::testing
