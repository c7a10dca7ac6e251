// Reports through the DLL's interface: the raise flag, rules and marks, the error
// information block, formats, and the control interface's answers to bad arguments.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "abi/PString.h"
#include "hostenv/faultlib32/tests/win32/DllFixture.h"

namespace faultlib::testing {
namespace {

using ReportsTest = DllTest;

// Reports go to the loaded DLL through Api() or the fixture's Process, after rules or marks have
// been arranged, and their effects are read back through other exports: the raise flag, the last
// error, the information block and the recorded reports. Rules come from Ctl() and marks from
// Api(), and a report's outcome depends on both. That state outlives a single call, so the order
// of calls inside a test matters, and the table test resets before each run.
constexpr std::int32_t kCode = 3654;

// Every call writes *raise; each row runs with the flag pre-filled with 0x00 and with 0xCC.
TEST_F(ReportsTest, WritesTheRaiseFlagOnEveryCall)
{
    // Setup runs right after a reset. NullRecord passes a null record, Format selects
    // ProcessFormatErrorRec, and Expected is the exact flag byte, 0 or 1.
    struct RaiseCase {
        const char* Name;
        std::function<void(const faultlib::Api&, const Control&)> Setup;
        bool NullRecord;
        bool Format;
        Bool8 Expected;
    };
    const auto raiseRule = [](const faultlib::Api&, const Control& c) { c.SetRule(kCode, control::kRuleRaise); };
    const auto nothing = [](const faultlib::Api&, const Control&) {};
    // The null record rows also set the raise rule, so their 0 comes from the missing record.
    // Either mark turns a raise rule into 0; ClearErrorSpecials takes both marks away but keeps
    // the rule, so that row expects 1 again.
    const RaiseCase cases[] = {
        {"null record", raiseRule, true, false, 0},
        {"null record, format call", raiseRule, true, true, 0},
        {"logged", nothing, false, false, 0},
        {"logged, format call", nothing, false, true, 0},
        {"rule raise", raiseRule, false, false, 1},
        {"rule raise, format call", raiseRule, false, true, 1},
        {"default rule raise", [](const faultlib::Api&, const Control& c) { c.SetDefaultRule(control::kRuleRaise); },
         false, true, 1},
        {"rule ignore", [](const faultlib::Api&, const Control& c) { c.SetRule(kCode, control::kRuleIgnore); }, false,
         false, 0},
        {"IgnoreError on rule raise",
         [](const faultlib::Api& a, const Control& c) {
             c.SetRule(kCode, control::kRuleRaise);
             a.IgnoreError(kCode);
         },
         false, true, 0},
        {"ExceptError on rule raise",
         [](const faultlib::Api& a, const Control& c) {
             c.SetRule(kCode, control::kRuleRaise);
             a.ExceptError(kCode);
         },
         false, false, 0},
        {"ClearErrorSpecials after both",
         [](const faultlib::Api& a, const Control& c) {
             c.SetRule(kCode, control::kRuleRaise);
             a.IgnoreError(kCode);
             a.ExceptError(kCode);
             a.ClearErrorSpecials(kCode);
         },
         false, false, 1},
        {"rule removed again",
         [](const faultlib::Api&, const Control& c) {
             c.SetRule(kCode, control::kRuleRaise);
             c.SetRule(kCode, control::kRuleRemove);
         },
         false, false, 0},
    };
    for (const RaiseCase& c : cases) {
        // With 0x00 alone, a call that never wrote the flag would pass the rows that expect 0. An
        // untouched 0xCC equals neither 0 nor 1 and fails every row.
        for (const Bool8 marker : {Bool8{0x00}, Bool8{0xCC}}) {
            Ctl().Reset();
            c.Setup(Api(), Ctl());
            const ErrorRec record = MakeRecord(kCode, "handle %d");
            const FmtArg arg{99, kFmtTagInt, {}};
            // The flag is one byte wide. The 0x5A behind it shows a wider write, such as a 4-byte
            // BOOL, which would change raise[1].
            Bool8 raise[4] = {marker, 0x5A, 0x5A, 0x5A};
            // The last argument is the highest index of the argument array, not its length, so 0
            // passes one argument.
            if (c.Format)
                Api().ProcessFormatErrorRec(c.NullRecord ? nullptr : &record, raise, 0, &arg, 0);
            else
                Api().ProcessErrorRec(c.NullRecord ? nullptr : &record, raise, 0);
            EXPECT_EQ(raise[0], c.Expected) << c.Name << ", marker " << int(marker);
            EXPECT_EQ(raise[1], 0x5A) << c.Name << ": wrote past the flag byte";
        }
    }
}

TEST_F(ReportsTest, IgnoredCodeLeavesLastErrorAndBlockAlone)
{
    EXPECT_EQ(Process(1, "kept"), 0);
    // A copy is needed because the pointer leads to the DLL's own block, which a later report may
    // overwrite.
    ErrorInfo before;
    std::memcpy(&before, Api().GetErrorInfoPtr(), sizeof(before));
    Api().IgnoreError(kCode);
    EXPECT_EQ(Api().NeedProcessForCode(kCode), 0);
    EXPECT_EQ(Process(kCode, "ignored"), 0);
    EXPECT_EQ(Api().LastError(), 1);
    EXPECT_EQ(std::memcmp(&before, Api().GetErrorInfoPtr(), sizeof(before)), 0);
    // Only the report of code 1 is counted; an ignored one is not recorded either.
    EXPECT_EQ(Ctl().GetReportCount(), 1);

    Api().ClearErrorSpecials(kCode);
    EXPECT_EQ(Api().NeedProcessForCode(kCode), 1);
    // The result is 0 here as well, because no raise rule is set. The change shows in LastError,
    // which now moves from 1 to kCode.
    EXPECT_EQ(Process(kCode, "now processed"), 0);
    EXPECT_EQ(Api().LastError(), kCode);
}

TEST_F(ReportsTest, ExceptedCodeIsLoggedNotRaised)
{
    Ctl().SetRule(kCode, control::kRuleRaise);
    Api().ExceptError(kCode);
    // This is where the two marks differ: an excepted code still needs processing, while an
    // ignored one answers 0.
    EXPECT_EQ(Api().NeedProcessForCode(kCode), 1);
    EXPECT_EQ(Process(kCode, "excepted"), 0);
    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LastReport(0, code, text));
    EXPECT_EQ(code, kCode);
    EXPECT_EQ(text, "excepted");
}

TEST_F(ReportsTest, BlockHasItsSizeAndLayout)
{
    EXPECT_EQ(Api().GetErrorInfoSize(), 512);
    // The pointer is taken once and read again after the report, so the checks below also need the
    // block to stay at the same address.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(Api().GetErrorInfoPtr());
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i << " of a new block";
    Process(-12345, "layout");
    std::int32_t code = 0;
    // The offset is written as a number so that a moved member fails the test instead of moving
    // the check along with it.
    std::memcpy(&code, bytes + 280, sizeof(code));
    EXPECT_EQ(code, -12345);
    // InfoText is a length byte followed by the characters: "layout" gives 6 in byte 0 and its
    // text in bytes 1 to 6.
    EXPECT_EQ(bytes[0], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 1), 6), "layout");
}

// Arguments cross the interface as 32-bit values: pointers to a pstr and to a counted string.
TEST_F(ReportsTest, FillsTheFormatFromArguments)
{
    const PString name("Printer 2");
    // The length sits directly in front of the characters, and the argument points at Text, not at
    // the start of the struct.
    struct {
        std::int32_t Length = 4;
        char Text[5] = "COM3";
    } counted;
    const FmtArg args[] = {
        {reinterpret_cast<AbiAddress>(name.Bytes), kFmtTagPString, {}},
        {reinterpret_cast<AbiAddress>(counted.Text), kFmtTagCounted, {}},
        {static_cast<AbiAddress>(-3), kFmtTagInt, {}},
        {0, kFmtTagPString, {}},
    };
    const ErrorRec record = MakeRecord(kCode, "%s on %s: %d%% %s %d");
    Bool8 raise = 0xCC;
    // Index 3 passes all four arguments. They fill %s, %s, %d and the third %s, where the null
    // address prints as (null). %% takes no argument, and the last %d finds none left and stays as
    // it is.
    Api().ProcessFormatErrorRec(&record, &raise, 0, args, 3);
    EXPECT_EQ(raise, 0);
    EXPECT_EQ(LoadPString(Api().GetErrorInfoPtr()->InfoText), "Printer 2 on COM3: -3% (null) %d");

    // A highest index of -1 means an empty array. The placeholders stay, yet %% still becomes %,
    // so the text does pass through the formatter.
    Api().ProcessFormatErrorRec(&record, &raise, 0, args, -1);
    EXPECT_EQ(LoadPString(Api().GetErrorInfoPtr()->InfoText), "%s on %s: %d% %s %d") << "no arguments";
    Api().ProcessFormatErrorRec(&record, &raise, 0, nullptr, 3);
    EXPECT_EQ(LoadPString(Api().GetErrorInfoPtr()->InfoText), "%s on %s: %d% %s %d") << "null arguments";
}

TEST_F(ReportsTest, CutsTheFinishedTextTo255Bytes)
{
    // The format is only 102 bytes long and fits; the finished text would be 100 + 200 = 300
    // bytes. Cutting it to 255, the most a length byte can hold, leaves 100 a's and 155 b's.
    const PString tail(std::string(200, 'b'));
    const FmtArg arg{reinterpret_cast<AbiAddress>(tail.Bytes), kFmtTagPString, {}};
    const ErrorRec record = MakeRecord(kCode, std::string(100, 'a') + "%s");
    Bool8 raise = 0;
    Api().ProcessFormatErrorRec(&record, &raise, 0, &arg, 0);
    const std::string expected = std::string(100, 'a') + std::string(155, 'b');
    EXPECT_EQ(LoadPString(Api().GetErrorInfoPtr()->InfoText), expected);
    std::int32_t code = 0;
    std::string text;
    // The recorded report must carry the same cut text as the block.
    ASSERT_TRUE(LastReport(0, code, text));
    EXPECT_EQ(text, expected);
}

TEST_F(ReportsTest, BracketsMoveDepthsAndClearLastError)
{
    // This makes LastError nonzero, without which the 0 after EnterProtocolStack would prove
    // nothing. The second report does the same for LeaveProtocolStack.
    Process(kCode);
    Api().EnterProtocolStack();
    EXPECT_EQ(Api().LastError(), 0);
    EXPECT_EQ(Ctl().GetProtocolDepth(), 1);
    Process(kCode);
    Api().LeaveProtocolStack();
    EXPECT_EQ(Api().LastError(), 0);
    // This call has no matching enter; the depth is already 0 and must stay there.
    Api().LeaveProtocolStack();
    EXPECT_EQ(Ctl().GetProtocolDepth(), 0) << "never below 0";

    Api().EnterNoOSMode("print");
    // A null name still opens a bracket, so the depth is 2, and the third NoOSMode below is one
    // more than was opened.
    Api().EnterNoOSMode(nullptr);
    EXPECT_EQ(Ctl().GetNoOSDepth(), 2);
    Api().NoOSMode(0);
    Api().NoOSMode(0);
    Api().NoOSMode(0);
    EXPECT_EQ(Ctl().GetNoOSDepth(), 0) << "never below 0";
}

TEST_F(ReportsTest, ControlAnswersBadArguments)
{
    std::int32_t code = 7;
    std::uint8_t text[kPStringBufferSize] = {};
    EXPECT_EQ(Ctl().GetReport(0, &code, text), 0) << "no report yet";
    Process(kCode);
    EXPECT_EQ(Ctl().GetReport(0, nullptr, text), 0);
    EXPECT_EQ(Ctl().GetReport(0, &code, nullptr), 0);
    // Indexes start at 0, so with one report recorded both 1 and -1 are out of range.
    EXPECT_EQ(Ctl().GetReport(1, &code, text), 0);
    EXPECT_EQ(Ctl().GetReport(-1, &code, text), 0);
    EXPECT_EQ(Ctl().GetReport(0, &code, text), 1);
    EXPECT_EQ(code, kCode);

    Ctl().SetRule(kCode, 3);
    Ctl().SetRule(kCode, -2);
    Ctl().SetDefaultRule(9);
    Ctl().SetDefaultRule(-1);
    // The code is neither raised (0 here) nor ignored (1 below), so it is still logged as by
    // default.
    EXPECT_EQ(Process(kCode), 0) << "unknown rule numbers change nothing";
    EXPECT_EQ(Api().NeedProcessForCode(kCode), 1);
    Ctl().SetErrorFile(nullptr);
    Ctl().SetErrorFileLimit(0);
    Ctl().SetErrorFileLimit(-100);
    Api().CutErrorFileIfNeed();
    // The call counts even after a null file name and limits of 0 and -100.
    EXPECT_EQ(Ctl().GetCutCalls(), 1);
}

// The caller may read its own Windows last error after reporting it.
TEST_F(ReportsTest, KeepsTheCallersWindowsLastError)
{
    Ctl().SetErrorFile(temp_.File("kept.log").c_str());
    // The value is set after SetErrorFile, so that only Process lies between it and the first
    // check. With an error file named, reporting involves file calls that could overwrite the
    // thread's last error.
    SetLastError(1234);
    Process(kCode);
    EXPECT_EQ(GetLastError(), 1234u);
    Api().CutErrorFileIfNeed();
    Api().GetErrorInfoPtr();
    Api().EnterProtocolStack();
    EXPECT_EQ(GetLastError(), 1234u);
    Ctl().SetErrorFile("");
}

TEST_F(ReportsTest, ResetStartsOver)
{
    // Each call up to the reset changes one piece of state that is checked afterwards. The rule
    // and the mark use different codes, so that NeedProcessForCode shows for each one separately
    // that it is gone.
    Ctl().SetRule(1, control::kRuleIgnore);
    Api().IgnoreError(2);
    Process(3);
    Api().CutErrorFileIfNeed();
    Api().EnterProtocolStack();
    Ctl().Reset();
    EXPECT_EQ(Ctl().GetReportCount(), 0);
    EXPECT_EQ(Ctl().GetCutCalls(), 0);
    EXPECT_EQ(Ctl().GetProtocolDepth(), 0);
    EXPECT_EQ(Api().LastError(), 0);
    EXPECT_EQ(Api().GetErrorInfoPtr()->InfoCode, 0);
    EXPECT_EQ(Api().NeedProcessForCode(1), 1);
    EXPECT_EQ(Api().NeedProcessForCode(2), 1);
}

}  // namespace
}  // namespace faultlib::testing
