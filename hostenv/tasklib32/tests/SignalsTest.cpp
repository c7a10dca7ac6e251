// Signals: delivery between tasks and from outside, codes kept apart, time-outs and polls,
// RemoveSignals, and the signal-exists event that follows what is pending.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>

#include "hostenv/tasklib32/tests/TaskLibFixture.h"
#include "tests/support/TestThread.h"

namespace tasklib::testing {
namespace {

using testing_support::TestThread;

constexpr std::int32_t kCode = 9;

::testing::AssertionResult Delivered(const SignalRec& r, std::int32_t code, std::int32_t data1, std::int32_t data2)
{
    if (r.Word1 == code && r.Word2 == 0 && r.Word3 == data1 && r.Word4 == data2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "record {" << r.Word1 << ", " << r.Word2 << ", " << r.Word3 << ", "
                                         << r.Word4 << "}, expected {" << code << ", 0, " << data1 << ", " << data2
                                         << "}";
}

// The zero time-out makes this a poll. Repeated checks count on the event staying set after a
// successful wait, which holds for a manual-reset event; an auto-reset one would be cleared by the
// check itself.
bool EventSet(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

TEST_F(TaskLibTest, SignalFromAnotherTaskWakesTheWaiter)
{
    // The test thread becomes a task first, so the receiver gets its turn when TaskYield hands
    // over, and the send below comes from a task.
    AdoptTestThread();
    SignalRec received = FilledRecord(-1);
    Bool8 answer = 0;
    const std::int32_t receiver = Spawn("receiver", [&] { answer = Lib().WaitSignal(kCode, &received, -1); });
    Ctl().TaskYield();  // the receiver now waits
    EXPECT_EQ(Lib().SendSignal(receiver, kCode, 11, 22, 33), 1);
    // The receiver's thread writes received and answer, so they are read only after the join.
    Join(receiver);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(Delivered(received, kCode, 11, 22));
}

TEST_F(TaskLibTest, SignalFromAThreadOutsideTheTasksWakesTheWaiter)
{
    std::atomic<bool> started{false};
    SignalRec received = FilledRecord(-1);
    Bool8 answer = 0;
    const std::int32_t receiver = Spawn("receiver", [&] {
        started = true;
        answer = Lib().WaitSignal(kCode, &received, -1);
    });
    // Both conditions are needed: started alone is true just before the wait is entered, and a
    // running task of 0 alone could also mean that the receiver has not begun. Together they show
    // that it gave up its turn inside WaitSignal.
    SleepUntil([&] { return started && Ctl().TaskGetRunningTask() == 0; });
    Bool8 sent = 0;
    TestThread sender([&] { sent = Lib().SendSignal(receiver, kCode, -5, INT_MIN, INT_MAX); });
    sender.Join();
    EXPECT_EQ(sent, 1);
    Join(receiver);
    EXPECT_EQ(answer, 1);
    // Negative and extreme values must arrive unchanged; INT_MAX, sent as the third value, is not
    // looked for.
    EXPECT_TRUE(Delivered(received, kCode, -5, INT_MIN));
}

// Signals queued before the waits; each wait takes the earliest of its own code only.
TEST_F(TaskLibTest, EachWaitTakesTheEarliestSignalOfItsCode)
{
    const std::int32_t self = AdoptTestThread();
    const struct {
        std::int32_t Code, Data1;
    } sent[] = {{1, 10}, {2, 20}, {1, 11}, {3, 30}, {2, 21}};
    // The second data value is the first plus 1, so a record mixed from two signals would show.
    // The test thread sends to itself and so fills its own mailbox.
    for (const auto& s : sent)
        ASSERT_EQ(Lib().SendSignal(self, s.Code, s.Data1, s.Data1 + 1, 0), 1);

    // Code 2 is asked for first and must give 20 although 10 was queued earlier under code 1.
    // After 21 its third wait finds nothing, while 11 and 30 are still pending for the later rows.
    // Code 4 was not sent at all, and the last two rows show codes 1 and 3 used up.
    const struct {
        std::int32_t Code;
        Bool8 Answer;
        std::int32_t Data1;
    } waits[] = {
        {2, 1, 20}, {1, 1, 10}, {2, 1, 21}, {2, 0, 0}, {4, 0, 0}, {1, 1, 11}, {3, 1, 30}, {1, 0, 0}, {3, 0, 0},
    };
    int row = 0;
    for (const auto& w : waits) {
        SignalRec record = FilledRecord(-1);
        // A time-out of 0 lets the rows that expect no signal return instead of blocking the test.
        EXPECT_EQ(Lib().WaitSignal(w.Code, &record, 0), w.Answer) << "row " << row;
        if (w.Answer == 1) {
            EXPECT_TRUE(Delivered(record, w.Code, w.Data1, w.Data1 + 1)) << "row " << row;
        }
        ++row;
    }
}

// A wait that ends by its time-out writes 1 into word 2 and nothing else; a wait that cannot
// happen (outside a task, time-out below -1) writes nothing.  Each row runs with the record
// pre-filled with two patterns.
TEST_F(TaskLibTest, OnlyATimeOutMarksWordTwo)
{
    const struct {
        const char* Name;
        bool InTask;
        std::int32_t Timeout;
        bool MarksTimeout;
    } cases[] = {
        {"task, poll", true, 0, true},
        {"task, 5 ms", true, 5, true},
        {"task, time-out below -1", true, -2, false},
        {"task, most negative time-out", true, INT_MIN, false},
        {"outside, poll", false, 0, false},
        {"outside, 5 ms", false, 5, false},
        {"outside, no limit", false, -1, false},
    };
    // The rows outside a task must come first, because an adopted thread stays a task until
    // TearDown.
    for (const bool inTask : {false, true}) {
        if (inTask)
            AdoptTestThread();
        for (const auto& row : cases) {
            if (row.InTask != inTask)
                continue;
            // One pattern alone could hide a write: a stray 0 is invisible over 0 and a stray -1
            // over -1. A poll in a task over -1 must leave {-1, 1, -1, -1}.
            for (const std::int32_t fill : {0, -1}) {
                SignalRec record = FilledRecord(fill);
                EXPECT_EQ(Lib().WaitSignal(kNeverSent, &record, row.Timeout), 0) << row.Name;
                EXPECT_EQ(record.Word1, fill) << row.Name;
                EXPECT_EQ(record.Word2, row.MarksTimeout ? 1 : fill) << row.Name << ", fill " << fill;
                EXPECT_EQ(record.Word3, fill) << row.Name;
                EXPECT_EQ(record.Word4, fill) << row.Name;
            }
        }
    }
}

TEST_F(TaskLibTest, PollTakesAPendingSignalWithoutASwitch)
{
    const std::int32_t self = AdoptTestThread();
    ASSERT_EQ(Lib().SendSignal(self, kCode, 1, 2, 3), 1);
    // Read after the send, so that only a switch made by the poll itself could change the count.
    const std::int32_t switches = Ctl().TaskGetSwitchCount();
    SignalRec record = FilledRecord(-1);
    EXPECT_EQ(Lib().WaitSignal(kCode, &record, 0), 1);
    EXPECT_TRUE(Delivered(record, kCode, 1, 2));
    EXPECT_EQ(Ctl().TaskGetSwitchCount(), switches);
    EXPECT_EQ(Ctl().TaskGetRunningTask(), self);
}

// A poll that finds nothing is a waiting operation too: the tasks ready before it run first.
TEST_F(TaskLibTest, EmptyPollLetsTheReadyTasksRun)
{
    AdoptTestThread();
    std::atomic<bool> ran{false};
    const std::int32_t task = Spawn("ready", [&] { ran = true; });
    // The adopted test thread holds the turn, so the spawned task can run only when this poll
    // gives way. ran is checked before the join, which would let the task run anyway.
    EXPECT_EQ(Lib().WaitSignal(kNeverSent, nullptr, 0), 0);
    EXPECT_TRUE(ran);
    Join(task);
}

TEST_F(TaskLibTest, WaitWithoutRecordStillTakesTheSignal)
{
    const std::int32_t self = AdoptTestThread();
    ASSERT_EQ(Lib().SendSignal(self, kCode, 1, 2, 3), 1);
    // The signal is already pending, so the wait without limit returns at once. The poll after it
    // proves that a null record did not turn the wait into a mere look.
    EXPECT_EQ(Lib().WaitSignal(kCode, nullptr, -1), 1);
    EXPECT_EQ(Lib().WaitSignal(kCode, nullptr, 0), 0) << "the signal was not taken";
}

// A task woken by a signal that is removed before it runs waits on for the next one.
TEST_F(TaskLibTest, WaiterWhoseSignalWasRemovedWaitsOn)
{
    AdoptTestThread();
    SignalRec received = FilledRecord(-1);
    const std::int32_t receiver = Spawn("receiver", [&] { Lib().WaitSignal(kCode, &received, -1); });
    Ctl().TaskYield();
    // Sending makes the receiver ready but does not run it, since the test thread keeps the turn.
    // That leaves room to remove the signal before the receiver looks for it.
    ASSERT_EQ(Lib().SendSignal(receiver, kCode, 1, 1, 1), 1);
    // The filter holds the task, then the code, then a word left 0; the 12 passed below is its
    // size in bytes.
    const std::int32_t filter[3] = {receiver, kCode, 0};
    Lib().RemoveSignals(filter, 12);
    Ctl().TaskYield();  // the receiver runs, finds nothing and waits again
    EXPECT_NE(Lib().GetTaskInfo(receiver), nullptr) << "the receiver ended without its signal";
    // The data differs from the first signal's, so the final check tells which of the two ended
    // the wait.
    ASSERT_EQ(Lib().SendSignal(receiver, kCode, 2, 2, 2), 1);
    Join(receiver);
    EXPECT_TRUE(Delivered(received, kCode, 2, 2));
}

TEST_F(TaskLibTest, SendSignalNeedsAnExistingTask)
{
    // The join makes sure that the handle belongs to a task that is already over. No other task is
    // started, so the next number has not been given out.
    const std::int32_t ended = Spawn("ended", [] {});
    Join(ended);
    const struct {
        const char* Name;
        std::int32_t Task;
    } cases[] = {
        {"ended task", ended},   {"never given out", ended + 1}, {"handle 0", 0},
        {"negative", -1},        {"most negative", INT_MIN},     {"largest", INT_MAX},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Lib().SendSignal(row.Task, kCode, 1, 2, 3), 0) << row.Name;
    EXPECT_FALSE(EventSet(Lib().GetSignalExistsHandle())) << "a refused signal counts as pending";
}

// ---------------------------------------------------------------------------------------------
// RemoveSignals: the test thread's own mailbox holds codes 3, 3 and 4 before each row.

TEST_F(TaskLibTest, RemoveSignalsDropsOnlyWhatTheFilterNames)
{
    const std::int32_t self = AdoptTestThread();
    // This gives the filter a second live task to name. It waits for kCode, which no row sends, so
    // it lasts through the whole table.
    const std::int32_t other = Spawn("other", [&] { Lib().WaitSignal(kCode, nullptr, -1); });
    // Size is in bytes: 8 covers the task and code words and is enough, while 4 and -12 must
    // remove nothing. For code 4 with 8 bytes, both 3s stay and the 4 goes, so the counts are 2
    // and 0.
    const struct {
        const char* Name;
        bool NullFilter;
        std::int32_t Task, Code, Size;
        int Threes, Fours;  // left afterwards
    } cases[] = {
        {"code 3", false, self, 3, 12, 0, 1},
        {"code 4, two words", false, self, 4, 8, 2, 0},
        {"code without signals", false, self, 5, 12, 2, 1},
        {"another task", false, other, 3, 12, 2, 1},
        {"unknown task", false, 999, 3, 12, 2, 1},
        {"size too small", false, self, 3, 4, 2, 1},
        {"negative size", false, self, 3, -12, 2, 1},
        {"null filter", true, self, 3, 12, 2, 1},
    };
    // Counts by taking signals until a poll fails. This also empties the mailbox of that code, so
    // each row starts from the same three signals.
    const auto count = [&](std::int32_t code) {
        int n = 0;
        while (Lib().WaitSignal(code, nullptr, 0) == 1)
            ++n;
        return n;
    };
    for (const auto& row : cases) {
        for (const std::int32_t code : {3, 3, 4})
            ASSERT_EQ(Lib().SendSignal(self, code, 0, 0, 0), 1);
        const std::int32_t filter[3] = {row.Task, row.Code, 0};
        Lib().RemoveSignals(row.NullFilter ? nullptr : filter, row.Size);
        EXPECT_EQ(count(3), row.Threes) << row.Name;
        EXPECT_EQ(count(4), row.Fours) << row.Name;
    }
    // Without this signal the other task would wait for ever and the join would not return.
    ASSERT_EQ(Lib().SendSignal(other, kCode, 0, 0, 0), 1);
    Join(other);
}

// ---------------------------------------------------------------------------------------------
// The signal-exists event: set exactly while some mailbox holds a signal.

TEST_F(TaskLibTest, SignalExistsEventFollowsThePendingSignals)
{
    const HANDLE event = Lib().GetSignalExistsHandle();
    const std::int32_t self = AdoptTestThread();
    std::atomic<bool> started{false};
    const std::int32_t other = Spawn("other", [&] {
        started = true;
        Lib().WaitSignal(kCode, nullptr, -1);
    });
    // Lets the other task reach its wait before the table starts; otherwise the step that wakes it
    // would not find a waiter.
    Ctl().TaskYield();
    ASSERT_TRUE(started);
    const std::int32_t filter[3] = {self, 2, 0};

    // The steps build on one another, so their order matters. With codes 1 and 2 pending, taking 1
    // leaves the event set and taking 2 clears it. Near the end, 7, 8 and kCode are pending for
    // the other task; it takes only kCode, and its end must discard the other two for the event to
    // clear.
    const struct {
        const char* Step;
        std::function<void()> Do;
        bool Set;
    } steps[] = {
        {"nothing sent", [] {}, false},
        {"one sent", [&] { Lib().SendSignal(self, 1, 0, 0, 0); }, true},
        {"two sent", [&] { Lib().SendSignal(self, 2, 0, 0, 0); }, true},
        {"first taken", [&] { Lib().WaitSignal(1, nullptr, 0); }, true},
        {"second taken", [&] { Lib().WaitSignal(2, nullptr, 0); }, false},
        {"sent again", [&] { Lib().SendSignal(self, 2, 0, 0, 0); }, true},
        {"removed", [&] { Lib().RemoveSignals(filter, 12); }, false},
        {"sent to the other task", [&] { Lib().SendSignal(other, 7, 0, 0, 0); }, true},
        {"from outside to the other task", [&] { TestThread([&] { Lib().SendSignal(other, 8, 0, 0, 0); }); }, true},
        {"the other task woken, not yet run", [&] { Lib().SendSignal(other, kCode, 0, 0, 0); }, true},
        {"the other task took its signal and ended with two pending", [&] { Join(other); }, false},
    };
    for (const auto& step : steps) {
        step.Do();
        EXPECT_EQ(EventSet(event), step.Set) << step.Step;
    }
}

}  // namespace
}  // namespace tasklib::testing
