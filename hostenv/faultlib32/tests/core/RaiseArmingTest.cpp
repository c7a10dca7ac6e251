// Which calls raise once a test host has armed them: names, points, report codes, counts,
// replacing and disarming.
#include "hostenv/faultlib32/core/RaiseArming.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <utility>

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
const struct {
    const char* Name;
    // Equals the numeric value of the matching Function, so the tests can cast an ordinal to a
    // Function and back.
    std::int32_t Ordinal;
} kKnown[] = {
    {"GetErrorInfoSize", 1},      {"GetErrorInfoPtr", 2},     {"ProcessErrorRec", 3},
    {"ProcessFormatErrorRec", 4}, {"NeedProcessForCode", 5},  {"CutErrorFileIfNeed", 6},
    {"IgnoreError", 7},           {"ExceptError", 8},         {"ClearErrorSpecials", 9},
    {"EnterProtocolStack", 10},   {"LeaveProtocolStack", 11}, {"LastError", 12},
    {"EnterNoOSMode", 13},        {"NoOSMode", 14},
};

TEST(RaiseArmingTest, FindsTheFunctionsByTheirExactExportedNames)
{
    for (const auto& row : kKnown) {
        const std::optional<Function> found = FunctionByName(row.Name);
        // Stops here if the name is unknown, since the next line reads the optional.
        ASSERT_TRUE(found.has_value()) << row.Name;
        EXPECT_EQ(static_cast<std::int32_t>(*found), row.Ordinal) << row.Name;
    }
    // Near misses: wrong case, a trailing blank, a shortened name and one with a suffix. The
    // remaining names are simply not in the table.
    for (const char* wrong : {"processerrorrec", "ProcessErrorRec ", "ProcessError", "ProcessErrorRec@12",
                              "FaultlibReset", "FaultlibRaiseIn", "Done"})
        EXPECT_FALSE(FunctionByName(wrong).has_value()) << '"' << wrong << '"';
}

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

TEST(RaiseArmingTest, CountsDownAndDisarmsAfterTheLastRaise)
{
    FakeLock lock;
    RaiseArming arming(lock);
    // Armed for two raises. The calls with another code or point leave the count alone; the two
    // matching ones take it from 2 to 1 to 0, and at 0 the function is no longer armed.
    arming.Arm("IgnoreError", kCode, kEntry, 2);
    EXPECT_FALSE(arming.TakeRaise(Function::IgnoreError, RaisePoint::OnEntry, 1)) << "other code";
    EXPECT_TRUE(arming.TakeRaise(Function::IgnoreError, RaisePoint::OnEntry, kCode));
    EXPECT_FALSE(arming.TakeRaise(Function::IgnoreError, RaisePoint::OnReturn, kCode)) << "other point";
    // MayRaise takes no point and no code: it tells only whether the function is armed, and asking
    // does not use up a raise.
    EXPECT_TRUE(arming.MayRaise(Function::IgnoreError)) << "a call that did not match used up the count";
    EXPECT_TRUE(arming.TakeRaise(Function::IgnoreError, RaisePoint::OnEntry, kCode));
    EXPECT_FALSE(arming.MayRaise(Function::IgnoreError));
    EXPECT_FALSE(arming.TakeRaise(Function::IgnoreError, RaisePoint::OnEntry, kCode));
    // The refused call after the last raise is not counted.
    EXPECT_EQ(arming.RaiseCount(), 2);
}

TEST(RaiseArmingTest, ArmingAgainReplacesTheEarlierArming)
{
    FakeLock lock;
    RaiseArming arming(lock);
    arming.Arm("ExceptError", kCode, kEntry, 5);
    // Point, code and count are all replaced together. Nothing of the earlier five raises is added
    // to the new one.
    arming.Arm("ExceptError", 9, kReturn, 1);
    EXPECT_FALSE(arming.TakeRaise(Function::ExceptError, RaisePoint::OnEntry, kCode)) << "old point and code";
    EXPECT_FALSE(arming.TakeRaise(Function::ExceptError, RaisePoint::OnReturn, kCode)) << "old code";
    EXPECT_TRUE(arming.TakeRaise(Function::ExceptError, RaisePoint::OnReturn, 9));
    // The single new raise is spent. If the old count had been kept or added, this call would
    // still raise.
    EXPECT_FALSE(arming.TakeRaise(Function::ExceptError, RaisePoint::OnReturn, 9)) << "old count";
}

// Each way of taking an arming back, on two functions armed at once: only what it names goes.
TEST(RaiseArmingTest, DisarmsWhatIsNamedAndEverythingForNoName)
{
    // NoOSMode ends up disarmed in every row. KeepsOther tells whether GetErrorInfoPtr stays
    // armed, KeepsCount whether the number of raises so far survives.
    const struct {
        const char* Name;
        const char* Function;
        std::int32_t ReportCode, When, Count;
        bool KeepsOther, KeepsCount;
    } cases[] = {
        {"count 0", "NoOSMode", kAnyCode, kEntry, 0, true, true},
        {"count -1", "NoOSMode", kAnyCode, kReturn, -1, true, true},
        {"most negative count", "NoOSMode", kAnyCode, kEntry, INT_MIN, true, true},
        {"null name", nullptr, kAnyCode, kEntry, 1, false, false},
        {"empty name", "", kCode, kReturn, 3, false, false},
    };
    for (const auto& row : cases) {
        FakeLock lock;
        RaiseArming arming(lock);
        arming.Arm("NoOSMode", kAnyCode, kEntry, 2);
        // Two raises, of which the next line takes one. That leaves one to show whether this
        // arming survives, and a raise count of 1 that a full disarm has to clear.
        arming.Arm("GetErrorInfoPtr", kAnyCode, kEntry, 2);
        ASSERT_TRUE(arming.TakeRaise(Function::GetErrorInfoPtr, RaisePoint::OnEntry, std::nullopt));
        // A count of 0 or less takes back only the named function. A null name takes back
        // everything, even though its row passes a positive count.
        arming.Arm(row.Function, row.ReportCode, row.When, row.Count);
        EXPECT_FALSE(arming.MayRaise(Function::NoOSMode)) << row.Name;
        EXPECT_FALSE(arming.TakeRaise(Function::NoOSMode, RaisePoint::OnEntry, std::nullopt)) << row.Name;
        EXPECT_EQ(arming.TakeRaise(Function::GetErrorInfoPtr, RaisePoint::OnEntry, std::nullopt), row.KeepsOther)
            << row.Name;
        // If the other arming was kept, the check above took its second raise and the count is 2.
        // After a full disarm it is 0, so the earlier raise is forgotten too.
        EXPECT_EQ(arming.RaiseCount(), row.KeepsCount ? 2 : 0) << row.Name;
    }
}

TEST(RaiseArmingTest, UnknownNameOrPointLeavesTheArmingAsItWas)
{
    for (const auto& [name, when] : {std::pair<const char*, std::int32_t>{"Unknown", kEntry}, {"LastError", 7}}) {
        FakeLock lock;
        RaiseArming arming(lock);
        arming.Arm("LastError", kAnyCode, kReturn, 1);
        // Count 0 would disarm LastError if the call were accepted. With point 7 it is not, so a
        // bad point makes the whole call void, even one meant to disarm.
        arming.Arm(name, kAnyCode, when, 0);
        EXPECT_TRUE(arming.TakeRaise(Function::LastError, RaisePoint::OnReturn, std::nullopt)) << name << ", " << when;
    }
}

TEST(RaiseArmingTest, EveryFunctionArmsOnItsOwn)
{
    FakeLock lock;
    RaiseArming arming(lock);
    for (const auto& armed : kKnown) {
        // The arming from the round before has not been used up if its check failed. Clearing it
        // keeps one failure from spreading to the following rounds.
        arming.DisarmAll();
        arming.Arm(armed.Name, kAnyCode, kEntry, 1);
        for (const auto& other : kKnown) {
            // Asks about every function in the table, so an arming that reached a neighbour as
            // well would be found.
            EXPECT_EQ(arming.MayRaise(static_cast<Function>(other.Ordinal)), other.Ordinal == armed.Ordinal)
                << armed.Name << " armed, " << other.Name;
        }
        // Passes code 0 to all functions alike. Armed for any code, each has to raise, whether it
        // has a code or not.
        EXPECT_TRUE(arming.TakeRaise(static_cast<Function>(armed.Ordinal), RaisePoint::OnEntry, 0)) << armed.Name;
    }
}

}  // namespace
}  // namespace faultlib::core
