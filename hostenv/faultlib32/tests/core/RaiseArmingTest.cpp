// Which calls raise once a test host has armed them: names, points and report codes (the
// shared arming's counts, replacing and disarming: hostenv/common/tests).
#include "hostenv/faultlib32/core/RaiseArming.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "hostenv/common/tests/ArmedNames.h"
#include "hostenv/faultlib32/tests/core/FakeHost.h"

namespace faultlib::core {
namespace {

using testing::FakeLock;

// Arm takes the point as a plain integer, so the tests need the enum values as numbers and can
// also pass 2, -1 or 7, which are no points.
constexpr std::int32_t kEntry = static_cast<std::int32_t>(RaisePoint::OnEntry);
constexpr std::int32_t kReturn = static_cast<std::int32_t>(RaisePoint::OnReturn);
constexpr std::int32_t kCode = 3654;

// The interface's exported names and ordinals.
const hostenv::testing::ExportedName kKnown[] = {
    {"GetErrorInfoSize", 1},      {"GetErrorInfoPtr", 2},     {"ProcessErrorRec", 3},
    {"ProcessFormatErrorRec", 4}, {"NeedProcessForCode", 5},  {"CutErrorFileIfNeed", 6},
    {"IgnoreError", 7},           {"ExceptError", 8},         {"ClearErrorSpecials", 9},
    {"EnterProtocolStack", 10},   {"LeaveProtocolStack", 11}, {"LastError", 12},
    {"EnterNoOSMode", 13},        {"NoOSMode", 14},
};

// One arming, one call: does it raise?  Every row starts from nothing armed, count 1.
TEST(RaiseArmingTest, RaisesOnlyTheCallsTheArmingNames)
{
    // Armed, ReportCode and When describe the arming; Called, At and Code describe the call that
    // follows. A raise needs the function, the point and, where the function has one, the code to
    // agree.
    const struct {
        const char* Name;
        const char* Armed;
        std::int32_t ReportCode, When;
        Function Called;
        RaisePoint At;
        // Empty when the call has no code, and what that means depends on the function.
        // ProcessErrorRec with a null record does not match an arming for one code, while
        // LastError, which never has a code, raises whatever the filter says.
        std::optional<std::int32_t> Code;
        bool Raises;
    } cases[] = {
        {"entry armed, entry reached", "EnterProtocolStack", kAnyCode, kEntry, Function::EnterProtocolStack,
         RaisePoint::OnEntry, std::nullopt, true},
        {"entry armed, return reached", "EnterProtocolStack", kAnyCode, kEntry, Function::EnterProtocolStack,
         RaisePoint::OnReturn, std::nullopt, false},
        {"return armed, entry reached", "EnterProtocolStack", kAnyCode, kReturn, Function::EnterProtocolStack,
         RaisePoint::OnEntry, std::nullopt, false},
        {"return armed, return reached", "EnterProtocolStack", kAnyCode, kReturn, Function::EnterProtocolStack,
         RaisePoint::OnReturn, std::nullopt, true},
        {"another function", "EnterProtocolStack", kAnyCode, kEntry, Function::LeaveProtocolStack,
         RaisePoint::OnEntry, std::nullopt, false},
        {"report code matches", "ProcessErrorRec", kCode, kEntry, Function::ProcessErrorRec, RaisePoint::OnEntry,
         kCode, true},
        {"report code differs", "ProcessErrorRec", kCode, kEntry, Function::ProcessErrorRec, RaisePoint::OnEntry,
         kCode + 1, false},
        {"any report code", "ProcessFormatErrorRec", kAnyCode, kReturn, Function::ProcessFormatErrorRec,
         RaisePoint::OnReturn, INT_MIN, true},
        {"null record, any code", "ProcessErrorRec", kAnyCode, kEntry, Function::ProcessErrorRec, RaisePoint::OnEntry,
         std::nullopt, true},
        {"null record, one code", "ProcessErrorRec", kCode, kEntry, Function::ProcessErrorRec, RaisePoint::OnEntry,
         std::nullopt, false},
        {"report code 0 is a code", "IgnoreError", 0, kEntry, Function::IgnoreError, RaisePoint::OnEntry, 0, true},
        {"argument code differs", "ClearErrorSpecials", 7, kEntry, Function::ClearErrorSpecials, RaisePoint::OnEntry,
         8, false},
        {"argument code matches", "NeedProcessForCode", -2, kReturn, Function::NeedProcessForCode,
         RaisePoint::OnReturn, -2, true},
        {"function without a code ignores the filter", "LastError", kCode, kEntry, Function::LastError,
         RaisePoint::OnEntry, std::nullopt, true},
        {"when 2 is no point", "LastError", kAnyCode, 2, Function::LastError, RaisePoint::OnEntry, std::nullopt,
         false},
        {"when -1 is no point", "LastError", kAnyCode, -1, Function::LastError, RaisePoint::OnReturn, std::nullopt,
         false},
        {"unknown name", "lasterror", kAnyCode, kEntry, Function::LastError, RaisePoint::OnEntry, std::nullopt, false},
    };
    for (const auto& row : cases) {
        // A new lock and arming for each row, so that no count or arming is carried over.
        FakeLock lock;
        RaiseArming arming(lock);
        arming.Arm(row.Armed, row.ReportCode, row.When, 1);
        EXPECT_EQ(arming.TakeRaise(row.Called, row.At, row.Code), row.Raises) << row.Name;
        // Counts raises given out, not calls asked about, so it stays 0 for a row that does not
        // match.
        EXPECT_EQ(arming.RaiseCount(), row.Raises ? 1 : 0) << row.Name;
        // The lock has to be free after a refusal as well as after a raise.
        EXPECT_FALSE(lock.Held()) << row.Name;
    }
}

TEST(RaiseArmingTest, FindsAndArmsEachFunctionByItsExactExportedName)
{
    FakeLock lock;
    RaiseArming arming(lock);
    hostenv::testing::ExpectEachNameArmsItsFunctionAlone(arming, FunctionByName, kKnown,
                                                         {"processerrorrec", "ProcessErrorRec ", "ProcessError",
                                                          "ProcessErrorRec@12", "FaultlibReset", "FaultlibRaiseIn", "Done"},
                                                         kAnyCode, 0);
}

}  // namespace
}  // namespace faultlib::core
