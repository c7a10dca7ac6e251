// Error records, the report operations and the error-file trim.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "abi/PString.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/Exceptions.h"
#include "platform/Platform.h"
#include "tests/support/FakeErrorLibrary.h"

using namespace diagnostics;
using testing_support::FakeErrorLibrary;

namespace {

// Runs the error reporting against a fake error library that is built anew for each fixture test
// and notes the reports, file cuts and excepted codes it receives. The first tests fill an error
// record outside and inside a catch block and look at what was captured. The next ones send
// reports and, for codes entered in RaiseCodes beforehand, expect a ProcessErrorException to come
// back. The last ones step an ErrorFileTrimmer through time with a clock they set themselves.
struct ReportFixture : ::testing::Test {
    FakeErrorLibrary Lib;
};

ErrorRec FilledFor(std::int32_t code)
{
    ErrorRec record;
    // The record starts as garbage, so a field that FillErrorRec fails to set shows up as 0xCC
    // bytes instead of passing for an intended 0.
    std::memset(&record, 0xCC, sizeof record);
    FillErrorRec(record, code, 0x1234);
    return record;
}

}  // namespace

TEST_F(ReportFixture, RecordOutsideAHandlerCapturesOnlyTheSystemErrorFromCode100)
{
    struct Row { std::int32_t Code; std::uint32_t SystemError; };
    for (const Row row : {Row{99, 0u}, Row{100, 5u}, Row{3654, 5u}, Row{-1, 0u}}) {
        // Set again for each row, right before the record is filled, because calls made in between
        // may change the system's last error.
        platform::SetLastSystemError(5);
        const ErrorRec r = FilledFor(row.Code);
        SCOPED_TRACE(row.Code);
        EXPECT_EQ(r.RecSize, 534);
        EXPECT_EQ(r.ErrorCode, row.Code);
        EXPECT_EQ(r.SystemError, row.SystemError);
        EXPECT_EQ(r.ExceptionText[0], 0);
        EXPECT_EQ(r.ExceptionFrame, 0u);
        EXPECT_EQ(r.ExceptionAddress, 0u);
        EXPECT_EQ(r.RecFlags, 0);
    }
}

TEST_F(ReportFixture, InsideAHandlerCode99CapturesNothingAndCode100CapturesAll)
{
    try {
        throw ProcessErrorException(137, "abc", 0x4321);
    } catch (...) {
        platform::SetLastSystemError(7);
        // The record is filled inside the catch block because the exception counts as the current
        // one only there. Code 99 must ignore it although it is present, while code 100 takes its
        // text, its address 0x4321 and the frame 0x1234 that FilledFor passes.
        const ErrorRec below = FilledFor(99);
        EXPECT_EQ(below.SystemError, 0u);
        EXPECT_EQ(below.ExceptionFrame, 0u);
        EXPECT_EQ(below.ExceptionAddress, 0u);
        EXPECT_EQ(below.ExceptionText[0], 0);

        platform::SetLastSystemError(7);
        const ErrorRec at = FilledFor(100);
        EXPECT_EQ(at.SystemError, 7u);
        EXPECT_EQ(at.ExceptionFrame, 0x1234u);
        EXPECT_EQ(at.ExceptionAddress, 0x4321u);
        EXPECT_EQ(LoadPString(at.ExceptionText), "QEVERR(137):abc");
    }
}

TEST_F(ReportFixture, AbortExceptionInAnyCaseGivesAddressOneAndNoText)
{
    try {
        throw EAbort();
    } catch (...) {
        const ErrorRec r = FilledFor(100);
        // EAbort is thrown without a raise address, so its own value would be 0; the 1 is a mark
        // that the record uses for the abort alone.
        EXPECT_EQ(r.ExceptionAddress, 1u);
        EXPECT_EQ(r.ExceptionText[0], 0);
    }
}

TEST_F(ReportFixture, StandardExceptionTextIsCutTo255)
{
    try {
        throw std::runtime_error(std::string(300, 'x'));
    } catch (...) {
        const ErrorRec r = FilledFor(200);
        // A length-prefixed text has one byte for its length, so 255 of the 300 characters fit.
        EXPECT_EQ(LoadPString(r.ExceptionText), std::string(255, 'x'));
        EXPECT_EQ(r.ExceptionAddress, 0u);
    }
}

TEST_F(ReportFixture, UnknownExceptionHasAFixedText)
{
    try {
        throw 42;
    } catch (...) {
        EXPECT_EQ(LoadPString(FilledFor(200).ExceptionText), "Unknown exception");
    }
}

TEST_F(ReportFixture, ReportErrorHandsTheMessageAndRaisesWhatTheLibrarySays)
{
    // Code 120 is not among the raise codes, so the call returns and only the stored report can be
    // examined.
    ReportError(120, "plain message");
    ASSERT_EQ(Lib.Reports.size(), 1u);
    EXPECT_FALSE(Lib.Reports[0].Formatted);
    EXPECT_EQ(LoadPString(Lib.Reports[0].Record.ErrorText), "plain message");

    Lib.RaiseCodes.insert(137);
    try {
        ReportError(137, "abc");
        FAIL() << "no exception";
    } catch (const ProcessErrorException& e) {
        EXPECT_EQ(e.ErrorCode(), 137);
        EXPECT_STREQ(e.what(), "QEVERR(137):abc");
        EXPECT_NE(e.RaiseAddress(), 0u);
    }
}

TEST_F(ReportFixture, RaisedErrorTakesTheLibrarysCurrentCodeAndText)
{
    // The library may raise another error than the one just reported.
    Lib.RaiseCodes.insert(300);
    auto* info = reinterpret_cast<ErrorInfo*>(Lib.Block().data());
    try {
        ReportError(300, "first");
    } catch (const ProcessErrorException&) {
    }
    // The library's block is overwritten after the first raise, so code 901 can only come from the
    // block and not from the earlier report of 300. The leading byte 1 of the text suppresses the
    // QEVERR prefix.
    info->InfoCode = 901;
    StorePString(info->InfoText, "\x01without prefix");
    try {
        RaiseCurrentError();
    } catch (const ProcessErrorException& e) {
        EXPECT_EQ(e.ErrorCode(), 901);
        EXPECT_STREQ(e.what(), "without prefix");
    }
}

TEST_F(ReportFixture, ReportErrorFmtHandsTheArgumentArray)
{
    ReportErrorFmt(3654, "Illegal printer handle %d", FmtArgs().Int(99));
    ReportErrorFmt(150, "none", FmtArgs());
    // The temporary argument array lives until the end of the full statement, which keeps the
    // texts stored inside it valid for the whole call.
    ReportErrorFmt(151, "%s and %d", FmtArgs().Str("text").Int(-5));
    ASSERT_EQ(Lib.Reports.size(), 3u);
    EXPECT_EQ(Lib.Reports[0].Text, "Illegal printer handle 99");
    EXPECT_EQ(Lib.Reports[0].LastIndex, 0);
    EXPECT_EQ(Lib.Reports[1].LastIndex, -1);
    EXPECT_EQ(Lib.Reports[2].Text, "text and -5");
}

TEST_F(ReportFixture, AnIgnoredCodeNeverMovesTheTrimCount)
{
    Lib.IgnoredCodes.insert(51);
    // The trimmer is shared, so its count is compared with the value found here and not with 0.
    const std::uint32_t before = SharedErrorFileTrimmer().Reports();
    const int cutsBefore = Lib.CutCalls;
    for (int i = 0; i < 5; ++i)
        ReportErrorFmt(51, "Prn %d. Get Status.", FmtArgs().Int(1));
    EXPECT_EQ(SharedErrorFileTrimmer().Reports(), before);
    EXPECT_EQ(Lib.CutCalls, cutsBefore);
}

TEST(BuildErrorMessage, PrefixesTheCodeUnlessTheTextStartsWithByteOne)
{
    struct Row { std::int32_t Code; std::string Text; std::string Expected; };
    const Row rows[] = {
        {137, "abc", "QEVERR(137):abc"},
        {-2, "", "QEVERR(-2):"},
        {5, "\x01" "own text", "own text"},
        {5, "x\x01", "QEVERR(5):x\x01"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BuildErrorMessage(row.Code, row.Text), row.Expected) << row.Text;
}

namespace {
// The trimmer is given a plain function without a context, so the fake time has to be a global;
// each trim test sets it before its first check.
std::uint32_t gFakeNow = 0;
std::uint32_t FakeTicks() { return gFakeNow; }
}  // namespace

TEST_F(ReportFixture, TrimRunsAfter100ReportsOrAfter30000ms)
{
    gFakeNow = 50000;
    ErrorFileTrimmer trimmer(FakeTicks);
    // The first report after loading trims at once when the tick count is already past 30 s.
    trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 1);
    // These 100 checks stay within the limit, and the one after them is the 101st since the cut
    // and trims. The clock stands still meanwhile, so the count alone decides.
    for (int i = 1; i <= 100; ++i)
        trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 1);
    trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 2);

    // The last cut happened at 50000, so the clock now reads 80000, a difference of exactly 30000;
    // one tick more makes the difference 30001.
    gFakeNow += 30000;
    trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 2) << "exactly 30000 ms is not more than 30000";
    gFakeNow += 1;
    trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 3);
}

TEST_F(ReportFixture, TrimIntervalIsASigned32BitDifferenceAcrossTheWrap)
{
    gFakeNow = 0xFFFFFF00u;  // seen as -256 ms since tick 0: only remembered
    ErrorFileTrimmer trimmer(FakeTicks);
    trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 0);
    EXPECT_EQ(trimmer.LastTrim(), 0xFFFFFF00u);
    gFakeNow = 0x100;  // 512 ms later, across the wrap
    trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 0);
    // The unsigned sum wraps to 29745, yet its difference from the remembered 0xFFFFFF00 is 30001.
    // That start has to survive the check at 0x100, or the interval would come out too short and
    // nothing would be cut.
    gFakeNow = 0xFFFFFF00u + 30001u;
    trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 1);
}

TEST_F(ReportFixture, EarlyTicksOnlyRememberTheStart)
{
    gFakeNow = 1000;
    ErrorFileTrimmer trimmer(FakeTicks);
    // Only 1000 ms lie between tick 0 and now, too few for a cut, but the moment is kept as the
    // start of the next interval.
    trimmer.Check();
    EXPECT_EQ(Lib.CutCalls, 0);
    EXPECT_EQ(trimmer.LastTrim(), 1000u);
}

TEST_F(ReportFixture, ExceptErrorsKeepsTheOrder)
{
    ExceptErrors({110, 141, 154});
    EXPECT_EQ(Lib.Excepted, (std::vector<std::int32_t>{110, 141, 154}));
}
