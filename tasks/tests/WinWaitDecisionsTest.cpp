// The decisions of the task-aware wait, natively, over a scripted wait thread: the checks and
// polls before a wait thread is asked, late answers, the poll after a mutex went back, the
// mutex kept for a task and its release, cancels, abandonment and the spare thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "platform/Threads.h"
#include "tasks/TaskLibrary.h"
#include "tasks/WinWait.h"
#include "tests/support/FakeErrorLibrary.h"
#include "tests/support/FakeTaskLibrary.h"

using namespace tasks;

namespace {

// A wait thread that only keeps what the task asked of it; the test's OnWait answers for it.
struct ScriptedWaitThread final : tWaitThread {
    std::vector<std::vector<platform::Handle>> Started;
    std::vector<std::int32_t> Timeouts;
    std::vector<bool> KeepAsked;
    std::uint32_t Number = 40;
    std::uint32_t Answer = platform::kWaitObject0;
    bool Refuses = false;
    bool GivenBack = false;  // the kept mutex went back (the task's thread ended)
    int Cancels = 0, Awaits = 0, Ends = 0, UnloadEnds = 0;

    bool StartWait(std::uint32_t count, const platform::Handle* handles, std::int32_t timeout, bool keepMutex) override
    {
        if (Refuses)
            return false;
        Started.emplace_back(handles, handles + count);
        Timeouts.push_back(timeout);
        KeepAsked.push_back(keepMutex);
        ++Number;
        GivenBack = false;
        return true;
    }
    void CancelWait() override { ++Cancels; }
    std::uint32_t CurrentNumber() const override { return Number; }
    std::uint32_t Result() const override { return Answer; }
    bool KeptMutexGivenBack() override { return GivenBack; }
    bool AwaitKeptMutexGivenBack(std::uint32_t) override
    {
        ++Awaits;
        return Cancels > 0;
    }
    // The fixture owns the threads; ending one only counts.
    void End() noexcept override { ++Ends; }
    void EndAtUnload() noexcept override { ++UnloadEnds; }
};

// A mutex that a thread of its own owns until told to release it or to end owning it.
class MutexOwnedElsewhere {
public:
    MutexOwnedElsewhere()
    {
        std::promise<platform::Handle> made;
        Handle = made.get_future();
        Owner = std::thread([this, made = std::move(made)]() mutable {
            const platform::Handle mutex = platform::CreateOwnedMutex();
            made.set_value(mutex);
            if (Told.get_future().get())
                platform::ReleaseMutex(mutex);
        });
        Mutex = Handle.get();
    }
    ~MutexOwnedElsewhere()
    {
        if (Owner.joinable())
            Finish(true);
        platform::CloseMutex(Mutex);
    }
    // The owner releases the mutex (release) or ends owning it (abandons it), and is gone.
    void Finish(bool release)
    {
        Told.set_value(release);
        Owner.join();
    }
    platform::Handle Mutex = nullptr;

private:
    std::future<platform::Handle> Handle;
    std::promise<bool> Told;
    std::thread Owner;
};

struct WinWaitDecisions : ::testing::Test {
    testing_support::FakeErrorLibrary Errors;
    testing_support::FakeTaskLibrary Tasks;
    static std::deque<ScriptedWaitThread> Threads;
    static int Made;
    static bool MakerRefuses;
    // An object no wait of the platform is ever satisfied by.
    int NeverSignalled = 0;
    platform::Handle Never = &NeverSignalled;

    static tWaitThreadPtr Make()
    {
        ++Made;
        if (MakerRefuses)
            return nullptr;
        Threads.emplace_back();
        return tWaitThreadPtr(&Threads.back());
    }
    void SetUp() override
    {
        Threads.clear();
        Made = 0;
        MakerRefuses = false;
        SetWaitThreadMaker(&Make);
    }
    void TearDown() override
    {
        ReleaseSpareWaitObject();
        SetWaitThreadMaker(nullptr);
    }
    // An answer of the current (or with back > 0, an earlier) wait of the first thread.
    static SignalRec AnswerOf(std::int32_t data, std::uint32_t back = 0)
    {
        SignalRec record{};
        record.Word3 = data;
        record.Word4 = static_cast<std::int32_t>(Threads.front().Number - back);
        return record;
    }
};

std::deque<ScriptedWaitThread> WinWaitDecisions::Threads;
int WinWaitDecisions::Made = 0;
bool WinWaitDecisions::MakerRefuses = false;

TEST_F(WinWaitDecisions, BadParametersFailAtOnceWithoutAWait)
{
    const platform::Handle handles[64] = {};
    struct Row { std::uint32_t Count; const platform::Handle* Handles; const char* Why; };
    for (const Row row : {Row{0, handles, "no handle"}, Row{64, handles, "more than 63"},
                          Row{1, nullptr, "no array"}}) {
        platform::SetLastSystemError(0);
        EXPECT_EQ(WinWaitForMultipleObjects(row.Count, row.Handles, -1), platform::kWaitFailed) << row.Why;
        EXPECT_EQ(platform::LastSystemError(), 87u) << row.Why;
    }
    tMutexHold hold;
    platform::SetLastSystemError(0);
    EXPECT_EQ(WaitForMutexInTurn(nullptr, -1, hold), platform::kWaitFailed);
    EXPECT_EQ(platform::LastSystemError(), 87u);
    EXPECT_EQ(Made, 0);
    EXPECT_TRUE(Tasks.Waits.empty());
}

// No wait thread is asked when the poll answers, the caller does not want to wait, the caller
// is no task, or no thread can be had: the wait is the platform's own.
TEST_F(WinWaitDecisions, ThePlainWaitServesWhereNoThreadIsNeeded)
{
    const platform::Handle mine = platform::CreateOwnedMutex();
    EXPECT_EQ(WinWaitForMultipleObjects(1, &mine, -1), platform::kWaitObject0) << "satisfied by the poll";
    EXPECT_EQ(WinWaitForMultipleObjects(1, &Never, 0), platform::kWaitTimeout) << "no wait wanted";
    Tasks.Trusted = false;
    EXPECT_EQ(WinWaitForMultipleObjects(1, &Never, 5), platform::kWaitTimeout) << "an independent thread";
    EXPECT_EQ(Made, 0);
    Tasks.Trusted = true;
    MakerRefuses = true;
    EXPECT_EQ(WinWaitForMultipleObjects(1, &Never, 5), platform::kWaitTimeout) << "no thread to be had";
    tMutexHold hold;
    EXPECT_EQ(WaitForMutexInTurn(Never, 5, hold), platform::kWaitTimeout);
    EXPECT_FALSE(hold);
    EXPECT_EQ(Made, 2);
    EXPECT_TRUE(Tasks.Waits.empty());
    while (platform::ReleaseMutex(mine)) {
    }
    platform::CloseMutex(mine);
}

TEST_F(WinWaitDecisions, ALateAnswerToAnEarlierWaitIsSkipped)
{
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        record = AnswerOf(0, Tasks.Waits.size() == 1 ? 1 : 0);
        return true;
    };
    Threads.emplace_back();
    Threads.front().Answer = 1;
    SetWaitThreadMaker([] { return tWaitThreadPtr(&Threads.front()); });
    EXPECT_EQ(WinWaitForMultipleObjects(1, &Never, 300), 1u);
    ASSERT_EQ(Tasks.Waits.size(), 2u) << "the late answer, then the current one";
    EXPECT_EQ(Tasks.Waits[0].Code, kWaitDoneSignal);
    EXPECT_EQ(Tasks.Waits[1].Timeout, 300);
    const ScriptedWaitThread& thread = Threads.front();
    EXPECT_EQ(thread.Started, (std::vector<std::vector<platform::Handle>>{{Never}}));
    EXPECT_EQ(thread.Timeouts, std::vector<std::int32_t>{300});
    EXPECT_EQ(thread.Cancels, 1) << "the answered wait is withdrawn as the thread goes back";
}

// Data other than 0: the thread took the mutex and gave it back; the task takes it itself
// with a poll, and waits once more, with the full time-out, when another thread was quicker.
TEST_F(WinWaitDecisions, AMutexGivenBackIsTakenByTheTasksOwnPoll)
{
    MutexOwnedElsewhere other;
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        record = AnswerOf(1);
        if (Tasks.Waits.size() == 2)
            other.Finish(true);
        return true;
    };
    EXPECT_EQ(WinWaitForMultipleObjects(1, &other.Mutex, -1), platform::kWaitObject0);
    EXPECT_EQ(Threads.front().Started.size(), 2u) << "the first poll found the mutex taken again";
    EXPECT_EQ(Threads.front().Timeouts, (std::vector<std::int32_t>{platform::kInfinite, platform::kInfinite}));
    EXPECT_TRUE(platform::ReleaseMutex(other.Mutex)) << "the caller's own thread owns the mutex";
}

TEST_F(WinWaitDecisions, AMutexAbandonedMeanwhileIsAnsweredByThePoll)
{
    MutexOwnedElsewhere other;
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        other.Finish(false);
        record = AnswerOf(-1);
        return true;
    };
    EXPECT_EQ(WinWaitForMultipleObjects(1, &other.Mutex, -1), platform::kWaitAbandoned0);
    EXPECT_TRUE(platform::ReleaseMutex(other.Mutex));
}

// The signal wait ends without the answer: a time-out, or a failure, which is reported.  The
// wait is withdrawn and the thread kept as the spare, which the next wait reuses.
TEST_F(WinWaitDecisions, WithoutTheAnswerTheWaitIsCancelledAndTheThreadSpared)
{
    struct Row { std::int32_t Word2; std::size_t Reports; const char* Why; };
    for (const Row row : {Row{1, 0, "time-out"}, Row{0, 1, "failure"}}) {
        Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
            record.Word2 = row.Word2;
            return false;
        };
        EXPECT_EQ(WinWaitForMultipleObjects(1, &Never, 20), platform::kWaitTimeout) << row.Why;
        const auto reports = Errors.ReportsOf(kWaitSignalErrorCode);
        ASSERT_EQ(reports.size(), row.Reports) << row.Why;
        if (row.Reports != 0) {
            EXPECT_EQ(reports[0].Text, "Error waiting signal in WinWaitForMultipleObjects");
        }
    }
    EXPECT_EQ(Made, 1) << "the second wait reuses the spare";
    EXPECT_EQ(Threads.front().Cancels, 2);
    EXPECT_EQ(Threads.front().Ends, 0);
}

TEST_F(WinWaitDecisions, AThreadThatRefusesTheWaitFailsIt)
{
    Threads.emplace_back();
    Threads.back().Refuses = true;
    SetWaitThreadMaker([] { return tWaitThreadPtr(&Threads.back()); });
    EXPECT_EQ(WinWaitForMultipleObjects(1, &Never, 20), platform::kWaitFailed);
    tMutexHold hold;
    EXPECT_EQ(WaitForMutexInTurn(Never, 20, hold), platform::kWaitFailed);
    EXPECT_FALSE(hold);
    EXPECT_TRUE(Tasks.Waits.empty());
}

// An exception through the signal wait (a raise of the task library turned into the driver's
// unwinding) still withdraws the wait and gives the thread back.
TEST_F(WinWaitDecisions, AnExceptionThroughTheWaitCancelsIt)
{
    Tasks.OnWait = [](std::int32_t, SignalRec&, std::int32_t) -> bool { throw std::runtime_error("raised"); };
    EXPECT_THROW(WinWaitForMultipleObjects(1, &Never, 20), std::runtime_error);
    tMutexHold hold;
    EXPECT_THROW(WaitForMutexInTurn(Never, 20, hold), std::runtime_error);
    EXPECT_FALSE(hold);
    EXPECT_EQ(Made, 1);
    EXPECT_EQ(Threads.front().Cancels, 2);
    EXPECT_EQ(Threads.front().KeepAsked, (std::vector<bool>{false, true}));
}

// The thread keeps the mutex for the task: 0, or 128 when it was abandoned, with the hold
// set and the wait not withdrawn; ending the hold withdraws it and waits until the thread has
// given the mutex back, then the thread is the spare again.
TEST_F(WinWaitDecisions, AKeptMutexIsHeldUntilTheHoldEnds)
{
    for (const std::uint32_t answer : {platform::kWaitObject0, platform::kWaitAbandoned0}) {
        Threads.clear();
        Made = 0;
        Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
            Threads.front().Answer = answer;
            record = AnswerOf(kKeptForTask);
            return true;
        };
        tMutexHold hold;
        EXPECT_EQ(WaitForMutexInTurn(Never, -1, hold), answer);
        ASSERT_TRUE(hold);
        ScriptedWaitThread& thread = Threads.front();
        EXPECT_EQ(thread.KeepAsked, std::vector<bool>{true});
        EXPECT_EQ(thread.Cancels, 0) << "the thread keeps the mutex meanwhile";
        hold.Release();
        EXPECT_FALSE(hold);
        EXPECT_EQ(thread.Cancels, 1);
        EXPECT_EQ(thread.Awaits, 1);
        EXPECT_EQ(thread.Ends, 0) << "the thread is the spare again";
        ReleaseSpareWaitObject();
        EXPECT_EQ(thread.Ends, 1);
    }
}

TEST_F(WinWaitDecisions, AHoldWhoseMutexWentBackAlreadyAsksNothing)
{
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        record = AnswerOf(kKeptForTask);
        return true;
    };
    tMutexHold hold;
    ASSERT_EQ(WaitForMutexInTurn(Never, -1, hold), platform::kWaitObject0);
    Threads.front().GivenBack = true;  // as the thread does once the task's thread has ended
    {
        tMutexHold moved = std::move(hold);
        EXPECT_FALSE(hold);
    }
    EXPECT_EQ(Threads.front().Cancels, 0);
    EXPECT_EQ(Threads.front().Awaits, 0);
}

// A mutex wait the thread answers without keeping the mutex (its time-out, a failure): the
// result stands, nothing is held and the wait is withdrawn.
TEST_F(WinWaitDecisions, AMutexWaitAnsweredWithoutKeepingHoldsNothing)
{
    Tasks.OnWait = [&](std::int32_t, SignalRec& record, std::int32_t) {
        Threads.front().Answer = platform::kWaitTimeout;
        record = AnswerOf(0);
        return true;
    };
    tMutexHold hold;
    EXPECT_EQ(WaitForMutexInTurn(Never, 50, hold), platform::kWaitTimeout);
    EXPECT_FALSE(hold);
    EXPECT_EQ(Threads.front().Cancels, 1);
    EXPECT_EQ(Threads.front().Timeouts, std::vector<std::int32_t>{50});
}

// What the wait thread does with the system's result of a wait for 3 handles and the cancel
// event after them.
TEST(WaitThreadAnswer, TheThreadKeepsOnlyTheMutexOfAKeepingWait)
{
    using Step = tWaitAnswer::Step;
    struct Row { std::uint32_t Result; bool Keep; Step Do; std::uint32_t Index; const char* Why; };
    const Row rows[] = {
        {3, false, Step::None, 0, "the cancel event: nobody listens"},
        {3, true, Step::None, 0, "a keeping wait cancelled"},
        {0, true, Step::KeepForTask, 0, "the kept mutex"},
        {128, true, Step::KeepForTask, 0, "the kept mutex, abandoned"},
        {0, false, Step::GiveBack, 0, "handle 0 taken"},
        {2, false, Step::GiveBack, 2, "the last caller handle taken"},
        {129, false, Step::GiveBackAbandoned, 1, "mutex 1 abandoned"},
        {131, false, Step::Answer, 0, "abandoned index of the cancel event: no such mutex"},
        {258, true, Step::Answer, 0, "time-out"},
        {platform::kWaitFailed, false, Step::Answer, 0, "failure"},
    };
    for (const Row& row : rows) {
        const tWaitAnswer answer = AnswerFor(row.Result, 3, row.Keep);
        EXPECT_EQ(answer.Do, row.Do) << row.Why;
        EXPECT_EQ(answer.Index, row.Index) << row.Why;
    }
}

// Start signals in turn, as the thread sees them: the wait's number and whether the task has
// withdrawn it.
TEST(WaitThreadServedWaits, AStartSignalThatOutlivedItsWaitIsSkipped)
{
    tServedWaits served;
    struct Row { bool Withdrawn; std::uint32_t Number; bool TakenUp; const char* Why; };
    const Row rows[] = {
        {false, 0, true, "the first wait, number 0"},
        {false, 0, false, "a second start signal of the wait served"},
        {true, 1, false, "withdrawn before the thread took it up"},
        {false, 1, true, "a wait skipped while withdrawn counts as not served"},
        {false, 2, true, "the next wait"},
        {true, 2, false, "withdrawn after it was served"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(served.TakeUp(row.Withdrawn, row.Number), row.TakenUp) << row.Why;
}

TEST_F(WinWaitDecisions, TheSpareEndsTheOrdinaryWayOrAtTheUnload)
{
    Tasks.OnWait = nullptr;
    WinWaitForMultipleObjects(1, &Never, 10);
    ASSERT_EQ(Made, 1);
    DestroySpareWaitObject();
    EXPECT_EQ(Threads.front().UnloadEnds, 1);
    EXPECT_EQ(Threads.front().Ends, 0);
    WinWaitForMultipleObjects(1, &Never, 10);
    EXPECT_EQ(Made, 2) << "the next wait makes a new thread";
    ReleaseSpareWaitObject();
    EXPECT_EQ(Threads.back().Ends, 1);
}

}  // namespace
