// Which task library calls raise once a test host has armed them: names, points, the task
// filter, counts, replacing and disarming.  Native.
#include "hostenv/tasklib32/RaiseArming.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <utility>

namespace tasklib32 {
namespace {

// Checks the arming rules directly on RaiseArming objects, with no tasks or real exceptions
// involved. Arm sets a function's task filter, point and count; TakeRaise asks whether one
// particular call raises and, if so, uses up one count. MayRaise asks only whether a function is
// still armed, and RaiseCount reports the raises so far. Each test builds its own objects, so no
// arming carries over between tests.
constexpr std::int32_t kEntry = static_cast<std::int32_t>(RaisePoint::OnEntry);
constexpr std::int32_t kReturn = static_cast<std::int32_t>(RaisePoint::OnReturn);
constexpr std::int32_t kTask = 3;
constexpr std::int32_t kNoTask = 0;  // the caller of TakeRaise on a thread that is no task

// The interface's exported names and ordinals.
const struct {
    const char* Name;
    std::int32_t Ordinal;
} kKnown[] = {
    {"GetTaskHandle", 1},         {"GetTaskInfo", 2},     {"WaitSignal", 3},
    {"SendSignal", 4},            {"RemoveSignals", 5},   {"GetSystemSleepTime", 6},
    {"GetSignalExistsHandle", 7}, {"GetNoSwitchMode", 8}, {"IsInitializeFinalize", 9},
    {"PrintAllStacks", 10},       {"IsInTrustedThread", 11},
};

TEST(TaskRaiseArmingTest, FindsTheFunctionsByTheirExactExportedNames)
{
    // The enum value must equal the export's ordinal. EveryFunctionArmsOnItsOwn relies on this
    // when it casts ordinals back to Function.
    for (const auto& row : kKnown) {
        const std::optional<Function> found = FunctionByName(row.Name);
        ASSERT_TRUE(found.has_value()) << row.Name;
        EXPECT_EQ(static_cast<std::int32_t>(*found), row.Ordinal) << row.Name;
    }
    // A match must be exact: wrong case, a trailing space, a mere prefix and a name with the
    // stdcall suffix @12 all fail. The last two are control functions, which cannot be armed.
    for (const char* wrong : {"waitsignal", "WaitSignal ", "Wait", "WaitSignal@12", "TaskYield", "TaskRaiseIn"})
        EXPECT_FALSE(FunctionByName(wrong).has_value()) << '"' << wrong << '"';
}

// One arming, one call: does it raise?  Every row starts from nothing armed, count 1.
TEST(TaskRaiseArmingTest, RaisesOnlyTheCallsTheArmingNames)
{
    // Name labels the row. Armed, Task and When go to Arm; Called, At and Caller describe the call
    // that is then made. With Task 3, for example, callers 4 and 0 do not raise, while kAnyThread
    // lets both a task and a plain thread through.
    const struct {
        const char* Name;
        const char* Armed;
        std::int32_t Task, When;
        Function Called;
        RaisePoint At;
        std::int32_t Caller;
        bool Raises;
    } cases[] = {
        {"entry armed, entry reached", "WaitSignal", kTask, kEntry, Function::WaitSignal, RaisePoint::OnEntry, kTask,
         true},
        {"entry armed, return reached", "WaitSignal", kTask, kEntry, Function::WaitSignal, RaisePoint::OnReturn, kTask,
         false},
        {"return armed, entry reached", "WaitSignal", kTask, kReturn, Function::WaitSignal, RaisePoint::OnEntry, kTask,
         false},
        {"return armed, return reached", "WaitSignal", kTask, kReturn, Function::WaitSignal, RaisePoint::OnReturn,
         kTask, true},
        {"another function", "WaitSignal", kTask, kEntry, Function::SendSignal, RaisePoint::OnEntry, kTask, false},
        {"another task", "SendSignal", kTask, kEntry, Function::SendSignal, RaisePoint::OnEntry, kTask + 1, false},
        {"a thread that is no task", "SendSignal", kTask, kEntry, Function::SendSignal, RaisePoint::OnEntry, kNoTask,
         false},
        {"any thread, a task", "SendSignal", kAnyThread, kReturn, Function::SendSignal, RaisePoint::OnReturn, kTask,
         true},
        {"any thread, no task", "GetTaskHandle", kAnyThread, kEntry, Function::GetTaskHandle, RaisePoint::OnEntry,
         kNoTask, true},
        {"negative task matches nobody", "GetTaskHandle", -1, kEntry, Function::GetTaskHandle, RaisePoint::OnEntry,
         kNoTask, false},
        {"when 2 is no point", "GetTaskHandle", kAnyThread, 2, Function::GetTaskHandle, RaisePoint::OnEntry, kNoTask,
         false},
        {"when -1 is no point", "GetTaskHandle", kAnyThread, -1, Function::GetTaskHandle, RaisePoint::OnReturn,
         kNoTask, false},
        {"unknown name", "gettaskhandle", kAnyThread, kEntry, Function::GetTaskHandle, RaisePoint::OnEntry, kNoTask,
         false},
    };
    for (const auto& row : cases) {
        // A new object for each row, so that RaiseCount starts at 0 and a row that does not raise
        // cannot leave its arming to the next one.
        RaiseArming arming;
        arming.Arm(row.Armed, row.Task, row.When, 1);
        EXPECT_EQ(arming.TakeRaise(row.Called, row.At, row.Caller), row.Raises) << row.Name;
        // The count must agree with the answer: a refused call leaves it at 0.
        EXPECT_EQ(arming.RaiseCount(), row.Raises ? 1 : 0) << row.Name;
    }
}

// Starting from count 2, the calls by task 4 and at the entry point are refused without using
// anything up. The two matching calls take the count to 1 and then 0, after which the function is
// no longer armed and a third matching call is refused.
TEST(TaskRaiseArmingTest, CountsDownAndDisarmsAfterTheLastRaise)
{
    RaiseArming arming;
    arming.Arm("RemoveSignals", kTask, kReturn, 2);
    EXPECT_FALSE(arming.TakeRaise(Function::RemoveSignals, RaisePoint::OnReturn, kTask + 1)) << "other task";
    EXPECT_TRUE(arming.TakeRaise(Function::RemoveSignals, RaisePoint::OnReturn, kTask));
    EXPECT_FALSE(arming.TakeRaise(Function::RemoveSignals, RaisePoint::OnEntry, kTask)) << "other point";
    // MayRaise looks at the function alone, without task or point, and must not use up a count
    // itself: the matching TakeRaise below still has to succeed.
    EXPECT_TRUE(arming.MayRaise(Function::RemoveSignals)) << "a call that did not match used up the count";
    EXPECT_TRUE(arming.TakeRaise(Function::RemoveSignals, RaisePoint::OnReturn, kTask));
    EXPECT_FALSE(arming.MayRaise(Function::RemoveSignals));
    EXPECT_FALSE(arming.TakeRaise(Function::RemoveSignals, RaisePoint::OnReturn, kTask));
    EXPECT_EQ(arming.RaiseCount(), 2);
}

// The second Arm replaces point, filter and count together. The entry point no longer raises, a
// thread that is no task now does, and the single new count is gone after that raise. Had the
// counts been added, 5 + 1 would have left the last call raising.
TEST(TaskRaiseArmingTest, ArmingAgainReplacesTheEarlierArming)
{
    RaiseArming arming;
    arming.Arm("GetTaskInfo", kTask, kEntry, 5);
    arming.Arm("GetTaskInfo", kAnyThread, kReturn, 1);
    EXPECT_FALSE(arming.TakeRaise(Function::GetTaskInfo, RaisePoint::OnEntry, kTask)) << "old point";
    EXPECT_TRUE(arming.TakeRaise(Function::GetTaskInfo, RaisePoint::OnReturn, kNoTask)) << "new filter";
    EXPECT_FALSE(arming.TakeRaise(Function::GetTaskInfo, RaisePoint::OnReturn, kTask)) << "old count";
}

// Each way of taking an arming back, on two functions armed at once: only what it names goes.
TEST(TaskRaiseArmingTest, DisarmsWhatIsNamedAndEverythingForNoName)
{
    // KeepsOther tells whether GetNoSwitchMode stays armed, and KeepsCount whether the raises
    // counted so far survive. A count of 0 or less takes back just the named function. A null or
    // empty name clears everything including the raise count, even though those rows pass a
    // positive count.
    const struct {
        const char* Name;
        const char* Function;
        std::int32_t Task, When, Count;
        bool KeepsOther, KeepsCount;
    } cases[] = {
        {"count 0", "PrintAllStacks", kTask, kEntry, 0, true, true},
        {"count -1", "PrintAllStacks", kAnyThread, kReturn, -1, true, true},
        {"most negative count", "PrintAllStacks", kTask, kEntry, INT_MIN, true, true},
        {"null name", nullptr, kAnyThread, kEntry, 1, false, false},
        {"empty name", "", kTask, kReturn, 3, false, false},
    };
    for (const auto& row : cases) {
        RaiseArming arming;
        arming.Arm("PrintAllStacks", kAnyThread, kEntry, 2);
        arming.Arm("GetNoSwitchMode", kAnyThread, kEntry, 2);
        // Uses one of the two counts and brings RaiseCount to 1, so there is something to keep or
        // to lose when the row's Arm call follows.
        ASSERT_TRUE(arming.TakeRaise(Function::GetNoSwitchMode, RaisePoint::OnEntry, kTask));
        arming.Arm(row.Function, row.Task, row.When, row.Count);
        EXPECT_FALSE(arming.MayRaise(Function::PrintAllStacks)) << row.Name;
        EXPECT_FALSE(arming.TakeRaise(Function::PrintAllStacks, RaisePoint::OnEntry, kTask)) << row.Name;
        EXPECT_EQ(arming.TakeRaise(Function::GetNoSwitchMode, RaisePoint::OnEntry, kTask), row.KeepsOther) << row.Name;
        // Where the other arming is kept, its second raise brings the total from 1 to 2. Where
        // everything was cleared, the total restarts at 0 and the refused calls leave it there.
        EXPECT_EQ(arming.RaiseCount(), row.KeepsCount ? 2 : 0) << row.Name;
    }
}

TEST(TaskRaiseArmingTest, UnknownNameOrPointLeavesTheArmingAsItWas)
{
    for (const auto& [name, when] : {std::pair<const char*, std::int32_t>{"Unknown", kEntry}, {"SendSignal", 7}}) {
        RaiseArming arming;
        arming.Arm("SendSignal", kTask, kReturn, 1);
        // Count 0 would disarm SendSignal if name and point were accepted. The raise below shows
        // that both are checked before the count has any effect, even when the name is right and
        // just the point, 7, is wrong.
        arming.Arm(name, kTask, when, 0);
        EXPECT_TRUE(arming.TakeRaise(Function::SendSignal, RaisePoint::OnReturn, kTask)) << name << ", " << when;
    }
}

// Arms each function in turn and asks about all of them, so two functions sharing one slot would
// show up as an extra or a missing answer.
TEST(TaskRaiseArmingTest, EveryFunctionArmsOnItsOwn)
{
    RaiseArming arming;
    for (const auto& armed : kKnown) {
        arming.DisarmAll();
        arming.Arm(armed.Name, kAnyThread, kEntry, 1);
        for (const auto& other : kKnown) {
            EXPECT_EQ(arming.MayRaise(static_cast<Function>(other.Ordinal)), other.Ordinal == armed.Ordinal)
                << armed.Name << " armed, " << other.Name;
        }
        // MayRaise saying yes is not enough: the arming must also work for a real call, here from
        // a task under the any-thread filter.
        EXPECT_TRUE(arming.TakeRaise(static_cast<Function>(armed.Ordinal), RaisePoint::OnEntry, kTask)) << armed.Name;
    }
}

}  // namespace
}  // namespace tasklib32
