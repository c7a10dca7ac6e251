// Interface calls armed with TaskRaiseIn: the structured exception that leaves each of them at
// entry or at return, what the call did before it raised, a scheduler that keeps working
// afterwards, the task filter, counts and disarming.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hostenv/tasklib32/tests/TaskLibFixture.h"
#include "platform/SehGuard.h"
#include "tests/support/ArmedRaise.h"
#include "tests/support/TestThread.h"

namespace tasklib::testing {
namespace {

using platform::SehGuarded;
using platform::SehRecord;
using testing_support::TestThread;
using RaiseTest = TaskLibTest;

constexpr std::int32_t kCode = 21;

::testing::AssertionResult RaisedBy(const SehRecord& r, std::int32_t ordinal)
{
    return testing_support::RaisedBy(r, control::kTaskLibRaiseCode, ordinal);
}

::testing::AssertionResult HoldsSignal(const SignalRec& r, std::int32_t data1, std::int32_t data2)
{
    if (r.Word1 == kCode && r.Word2 == 0 && r.Word3 == data1 && r.Word4 == data2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "record {" << r.Word1 << ", " << r.Word2 << ", " << r.Word3 << ", "
                                         << r.Word4 << "}, expected {" << kCode << ", 0, " << data1 << ", " << data2
                                         << "}";
}

bool Untouched(const SignalRec& r)
{
    return r.Word1 == -1 && r.Word2 == -1 && r.Word3 == -1 && r.Word4 == -1;
}

// One interface function, called by a task on its own behalf.
struct FunctionCase {
    const char* Name;
    std::int32_t Ordinal;
    // In the task, before the function is armed.
    std::function<void(std::int32_t self)> Before;
    // The armed call; record is pre-filled with -1.
    std::function<void(std::int32_t self, SignalRec* record)> Call;
    // In the task after the raise: what the call did at that point (onReturn) or did not.
    std::function<void(std::int32_t self, const SignalRec& record, bool onReturn, const std::string& row)> Check;
    const char* Variant = "";  // tells rows of one function apart
};

// Each function armed for a task's thread at each point: the exception comes out of the call,
// the call has done nothing (entry) or all of its work (return), the task still holds the
// baton, its next call goes through, and afterwards the tasks go on as before: the task ends,
// the test thread's join returns, another task runs.
TEST_F(RaiseTest, EachFunctionRaisesAtEntryOrAtReturn)
{
    const std::int32_t testTask = AdoptTestThread();
    std::int32_t stacksBefore = 0;
    const auto none = [](std::int32_t) {};
    const auto nothingToSee = [](std::int32_t, const SignalRec&, bool, const std::string&) {};
    const auto queueOne = [&](std::int32_t self) { ASSERT_EQ(Lib().SendSignal(self, kCode, 1, 2, 3), 1); };
    // Whether the signal queued by queueOne (or sent by the call) is still there; takes it.
    const auto pending = [&] { return Lib().WaitSignal(kCode, nullptr, 0) == 1; };

    const FunctionCase functions[] = {
        {"GetTaskHandle", 1, none, [&](std::int32_t, SignalRec*) { Lib().GetTaskHandle(); }, nothingToSee},
        {"GetTaskInfo", 2, none, [&](std::int32_t self, SignalRec*) { Lib().GetTaskInfo(self); }, nothingToSee},
        {"WaitSignal", 3, queueOne, [&](std::int32_t, SignalRec* r) { Lib().WaitSignal(kCode, r, -1); },
         [&](std::int32_t, const SignalRec& r, bool onReturn, const std::string& row) {
             if (onReturn)
                 EXPECT_TRUE(HoldsSignal(r, 1, 2)) << row;
             else
                 EXPECT_TRUE(Untouched(r)) << row;
             EXPECT_EQ(pending(), !onReturn) << row << ": signal taken";
         }},
        {"WaitSignal", 3, none, [&](std::int32_t, SignalRec* r) { Lib().WaitSignal(kNeverSent, r, 5); },
         [&](std::int32_t, const SignalRec& r, bool onReturn, const std::string& row) {
             EXPECT_EQ(r.Word2, onReturn ? 1 : -1) << row << ": time-out mark";
             EXPECT_EQ(r.Word1, -1) << row;
         },
         " timing out"},
        {"SendSignal", 4, none, [&](std::int32_t self, SignalRec*) { Lib().SendSignal(self, kCode, 1, 2, 3); },
         [&](std::int32_t, const SignalRec&, bool onReturn, const std::string& row) {
             EXPECT_EQ(pending(), onReturn) << row << ": signal queued";
         }},
        {"RemoveSignals", 5, queueOne,
         [&](std::int32_t self, SignalRec*) {
             const std::int32_t filter[3] = {self, kCode, 0};
             Lib().RemoveSignals(filter, 12);
         },
         [&](std::int32_t, const SignalRec&, bool onReturn, const std::string& row) {
             EXPECT_EQ(pending(), !onReturn) << row << ": signal removed";
         }},
        {"GetSystemSleepTime", 6, none, [&](std::int32_t, SignalRec*) { Lib().GetSystemSleepTime(); }, nothingToSee},
        {"GetSignalExistsHandle", 7, none, [&](std::int32_t, SignalRec*) { Lib().GetSignalExistsHandle(); },
         nothingToSee},
        {"GetNoSwitchMode", 8, none, [&](std::int32_t, SignalRec*) { Lib().GetNoSwitchMode(); }, nothingToSee},
        {"IsInitializeFinalize", 9, none, [&](std::int32_t, SignalRec*) { Lib().IsInitializeFinalize(); },
         nothingToSee},
        {"PrintAllStacks", 10, [&](std::int32_t) { stacksBefore = Ctl().TaskGetPrintAllStacksCalls(); },
         [&](std::int32_t, SignalRec*) { Lib().PrintAllStacks(); },
         [&](std::int32_t, const SignalRec&, bool onReturn, const std::string& row) {
             EXPECT_EQ(Ctl().TaskGetPrintAllStacksCalls(), stacksBefore + (onReturn ? 1 : 0)) << row;
         }},
        {"IsInTrustedThread", 11, none, [&](std::int32_t, SignalRec*) { Lib().IsInTrustedThread(); }, nothingToSee},
    };

    for (const FunctionCase& f : functions) {
        for (const std::int32_t when : {control::kRaiseOnEntry, control::kRaiseOnReturn}) {
            const bool onReturn = when == control::kRaiseOnReturn;
            const std::string row = std::string(f.Name) + f.Variant + (onReturn ? " on return" : " on entry");
            Ctl().TaskRaiseIn(nullptr, 0, 0, 0);
            const std::int32_t worker = Spawn("worker", [&] {
                const std::int32_t self = Lib().GetTaskHandle();
                f.Before(self);
                Ctl().TaskRaiseIn(f.Name, self, when, 1);
                SignalRec record = FilledRecord(-1);
                SehRecord seen{};
                ASSERT_FALSE(SehGuarded([&] { f.Call(self, &record); }, &seen)) << row << ": no exception";
                EXPECT_TRUE(RaisedBy(seen, f.Ordinal)) << row;
                EXPECT_EQ(Ctl().TaskGetRunningTask(), self) << row << ": the baton left the raising task";
                EXPECT_EQ(Ctl().TaskGetRaiseCount(), 1) << row;
                f.Check(self, record, onReturn, row);
                record = FilledRecord(-1);
                f.Before(self);
                EXPECT_TRUE(SehGuarded([&] { f.Call(self, &record); }, &seen)) << row << ": raised a second time";
                Lib().WaitSignal(kCode, nullptr, 0);  // leaves the mailbox empty
            });
            Join(worker);
            EXPECT_EQ(Ctl().TaskGetRunningTask(), testTask) << row;
            bool ran = false;
            Join(Spawn("after", [&] { ran = true; }));
            EXPECT_TRUE(ran) << row << ": a task started afterwards did not run";
        }
    }
    EXPECT_EQ(Ctl().TaskGetRaiseCount(), 1);
}

// Armed while the task already waits: its WaitSignal raises once it has its signal and holds
// the baton again.
TEST_F(RaiseTest, WaitArmedWhileWaitingRaisesOnceItHasItsSignal)
{
    AdoptTestThread();
    SignalRec record = FilledRecord(-1);
    SehRecord seen{};
    bool returned = true;
    bool holdsBaton = false;
    const std::int32_t worker = Spawn("waiter", [&] {
        returned = SehGuarded([&] { Lib().WaitSignal(kCode, &record, -1); }, &seen);
        holdsBaton = Lib().IsInTrustedThread() == 1;
    });
    Ctl().TaskYield();  // the worker waits now
    Ctl().TaskRaiseIn("WaitSignal", worker, control::kRaiseOnReturn, 1);
    ASSERT_EQ(Lib().SendSignal(worker, kCode, 7, 8, 9), 1);
    Join(worker);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(RaisedBy(seen, 3));
    EXPECT_TRUE(HoldsSignal(record, 7, 8));
    EXPECT_TRUE(holdsBaton);
    EXPECT_EQ(WaitForSingleObject(Lib().GetSignalExistsHandle(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the signal is still pending";
}

// GetSystemSleepTime armed for one task (or any thread), called by the test thread as a task
// and by a thread that is no task.
TEST_F(RaiseTest, TaskFilterChoosesTheCallingThread)
{
    const std::int32_t testTask = AdoptTestThread();
    const std::int32_t other = Spawn("other", [&] { Lib().WaitSignal(kCode, nullptr, -1); });
    Ctl().TaskYield();  // the other task waits now
    const struct {
        const char* Name;
        std::int32_t Task;
        bool TaskRaises, PlainThreadRaises;
    } cases[] = {
        {"the test task", testTask, true, false},
        {"another task", other, false, false},
        {"any thread", 0, true, true},
        {"a handle never given out", other + 100, false, false},
        {"a negative handle", -1, false, false},
    };
    for (const auto& row : cases) {
        Ctl().TaskRaiseIn("GetSystemSleepTime", row.Task, control::kRaiseOnEntry, 2);
        SehRecord seen{};
        EXPECT_EQ(!SehGuarded([&] { Lib().GetSystemSleepTime(); }, &seen), row.TaskRaises) << row.Name;
        bool plainReturned = true;
        TestThread plain([&] { plainReturned = SehGuarded([&] { Lib().GetSystemSleepTime(); }, &seen); });
        plain.Join();
        EXPECT_EQ(!plainReturned, row.PlainThreadRaises) << row.Name;
    }
    ASSERT_EQ(Lib().SendSignal(other, kCode, 0, 0, 0), 1);
    Join(other);
}

TEST_F(RaiseTest, CountsAndDisarming)
{
    const auto raises = [&](const std::function<void()>& call) {
        SehRecord seen{};
        return !SehGuarded(call, &seen);
    };
    const auto noSwitch = [&] { Lib().GetNoSwitchMode(); };
    const auto initFinal = [&] { Lib().IsInitializeFinalize(); };

    Ctl().TaskRaiseIn("GetNoSwitchMode", 0, control::kRaiseOnReturn, 2);
    Ctl().TaskRaiseIn("IsInitializeFinalize", 0, control::kRaiseOnEntry, 1);
    EXPECT_TRUE(raises(noSwitch));
    EXPECT_TRUE(raises(initFinal));
    EXPECT_TRUE(raises(noSwitch));
    EXPECT_FALSE(raises(noSwitch)) << "count 2 used up";
    EXPECT_FALSE(raises(initFinal)) << "count 1 used up";
    EXPECT_EQ(Ctl().TaskGetRaiseCount(), 3);

    Ctl().TaskRaiseIn("GetNoSwitchMode", 0, control::kRaiseOnEntry, 5);
    Ctl().TaskRaiseIn("GetNoSwitchMode", 0, control::kRaiseOnEntry, 0);
    EXPECT_FALSE(raises(noSwitch)) << "count 0 disarms";
    Ctl().TaskRaiseIn("IsInitializeFinalize", 0, control::kRaiseOnEntry, 5);
    Ctl().TaskRaiseIn("isinitializefinalize", 0, control::kRaiseOnEntry, 0);
    Ctl().TaskRaiseIn("IsInitializeFinalize", 0, 2, 0);
    EXPECT_TRUE(raises(initFinal)) << "an unknown name or point changed the arming";
    EXPECT_EQ(Ctl().TaskGetRaiseCount(), 4);

    for (const char* all : {static_cast<const char*>(nullptr), ""}) {
        Ctl().TaskRaiseIn("IsInitializeFinalize", 0, control::kRaiseOnEntry, 5);
        Ctl().TaskRaiseIn(all, 0, control::kRaiseOnEntry, 5);
        EXPECT_EQ(Ctl().TaskGetRaiseCount(), 0);
        EXPECT_FALSE(raises(initFinal)) << (all == nullptr ? "null" : "empty") << " name";
    }
}

}  // namespace
}  // namespace tasklib::testing
