// Which task library calls raise once a test host has armed them: names, points and the task
// filter (the shared arming's counts, replacing and disarming: hostenv/common/tests).  Native.
#include "hostenv/tasklib32/RaiseArming.h"

#include <gtest/gtest.h>

#include <optional>

#include "hostenv/common/tests/ArmedNames.h"

namespace tasklib32 {
namespace {

// The arming without its lock: these checks are of the library's names and filter.
using Arming = hostenv::RaiseArming<ArmedInterface>;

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
const hostenv::testing::ExportedName kKnown[] = {
    {"GetTaskHandle", 1},         {"GetTaskInfo", 2},     {"WaitSignal", 3},
    {"SendSignal", 4},            {"RemoveSignals", 5},   {"GetSystemSleepTime", 6},
    {"GetSignalExistsHandle", 7}, {"GetNoSwitchMode", 8}, {"IsInitializeFinalize", 9},
    {"PrintAllStacks", 10},       {"IsInTrustedThread", 11},
};

// One arming, one call: does it raise?  Every row starts from nothing armed, count 1.
TEST(TaskRaiseArmingTest, RaisesOnlyTheCallsTheArmingNames)
{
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
        Arming arming;
        arming.Arm(row.Armed, row.Task, row.When, 1);
        EXPECT_EQ(arming.TakeRaise(row.Called, row.At, row.Caller), row.Raises) << row.Name;
        EXPECT_EQ(arming.RaiseCount(), row.Raises ? 1 : 0) << row.Name;
    }
}

TEST(TaskRaiseArmingTest, FindsAndArmsEachFunctionByItsExactExportedName)
{
    Arming arming;
    hostenv::testing::ExpectEachNameArmsItsFunctionAlone(
        arming, FunctionByName, kKnown,
        {"waitsignal", "WaitSignal ", "Wait", "WaitSignal@12", "TaskYield", "TaskRaiseIn"}, kAnyThread, kTask);
}

}  // namespace
}  // namespace tasklib32
