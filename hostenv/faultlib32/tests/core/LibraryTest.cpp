// The error library's behaviour on fake host services.
#include "hostenv/faultlib32/core/Library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "abi/PString.h"
#include "hostenv/faultlib32/tests/core/FakeHost.h"

namespace faultlib::core {
namespace {

using testing::FakeFileSink;
using testing::FakeLock;
using testing::FakePlatform;

// The expected file lines spell this number out as "code 3654", so the two change together.
constexpr std::int32_t kCode = 3654;
constexpr const char* kLog = "C:\\pos\\faultlib32.log";
// Built from the default Time and ThreadId of FakePlatform. A test that switches threads before
// writing to the file cannot use it.
constexpr const char* kLinePrefix = "2026-12-22 23:10:05.123 thread 0x000001a4 ";

// Leaves the exception text, its address and the system error at zero. The line written for such a
// record then ends after the text, without the bracketed parts.
ErrorRec MakeRecord(std::int32_t code, std::string_view text)
{
    ErrorRec record;
    std::memset(&record, 0, sizeof(record));
    record.RecSize = kErrorRecSize;
    record.ErrorCode = code;
    StorePString(record.ErrorText, text);
    return record;
}

class LibraryTest : public ::testing::Test {
protected:
    // Runs after each test, so every path through the library, early returns included, has to give
    // the lock back. FakeLock itself reports a second acquire or an unmatched release.
    void TearDown() override { EXPECT_FALSE(lock.Held()) << "a call returned with the lock held"; }

    // Processes one plain report and answers the raise flag.
    Bool8 Process(std::int32_t code, std::string_view text = "text")
    {
        const ErrorRec record = MakeRecord(code, text);
        // 0xCC is neither 0 nor 1, so a call that left the flag unwritten would show up in the
        // returned value.
        Bool8 raise = 0xCC;
        library.ProcessErrorRec(&record, &raise);
        return raise;
    }

    // Members are built in the order they are declared, so the three fakes must stand before the
    // library that is constructed from them.
    FakePlatform platform;
    FakeFileSink sink;
    FakeLock lock;
    Library library{platform, sink, lock};
};

// Every call writes *raise, whatever it held before: each row runs with two markers.
TEST_F(LibraryTest, WritesTheRaiseFlagOnEveryCall)
{
    struct RaiseCase {
        const char* Name;
        std::function<void(Library&)> Setup;
        bool NullRecord;
        bool Format;
        Bool8 Expected;
    };
    // Shared by the null record rows too: even with a raise rule in place, a null record has to
    // answer 0.
    const auto raiseRule = [](Library& l) { l.SetRule(kCode, Rule::Raise); };
    const RaiseCase cases[] = {
        {"null record", raiseRule, true, false, 0},
        {"null record, format call", raiseRule, true, true, 0},
        {"logged", [](Library&) {}, false, false, 0},
        {"logged, format call", [](Library&) {}, false, true, 0},
        {"rule raise", raiseRule, false, false, 1},
        {"rule raise, format call", raiseRule, false, true, 1},
        {"default rule raise", [](Library& l) { l.SetDefaultRule(Rule::Raise); }, false, false, 1},
        {"rule ignore", [](Library& l) { l.SetRule(kCode, Rule::Ignore); }, false, false, 0},
        {"ignore mark on rule raise",
         [](Library& l) {
             // The rule alone would answer 1. The expected 0 shows that an ignore mark wins over
             // it.
             l.SetRule(kCode, Rule::Raise);
             l.IgnoreError(kCode);
         },
         false, true, 0},
        {"except mark on rule raise",
         [](Library& l) {
             // An except mark only takes away the raise; the report is still processed, as
             // NeedProcessForCodeFollowsRulesAndMarks shows.
             l.SetRule(kCode, Rule::Raise);
             l.ExceptError(kCode);
         },
         false, false, 0},
        {"marks cleared on rule raise",
         [](Library& l) {
             // Both marks are set and then cleared by one call. The answer goes back to 1, so
             // clearing removes both and leaves the rule alone.
             l.SetRule(kCode, Rule::Raise);
             l.IgnoreError(kCode);
             l.ExceptError(kCode);
             l.ClearErrorSpecials(kCode);
         },
         false, true, 1},
    };
    for (const RaiseCase& c : cases) {
        // With 0x00 alone, a call that wrote nothing would still pass every row that expects 0;
        // 0xCC exposes it.
        for (const Bool8 marker : {Bool8{0x00}, Bool8{0xCC}}) {
            // All rows share one library. Without the reset, the raise rule of the first rows
            // would still hold in the "logged" rows, which expect 0.
            library.Reset(Configuration{});
            c.Setup(library);
            // The same record serves both calls: the format call fills "%d" with 5, the plain one
            // takes it as text.
            const ErrorRec record = MakeRecord(kCode, "%d");
            const FmtArg arg{5, kFmtTagInt, {}};
            Bool8 raise = marker;
            if (c.Format)
                library.ProcessFormatErrorRec(c.NullRecord ? nullptr : &record, &raise, &arg, 0);
            else
                library.ProcessErrorRec(c.NullRecord ? nullptr : &record, &raise);
            EXPECT_EQ(raise, c.Expected) << c.Name << ", marker " << int(marker);
        }
    }
}

TEST_F(LibraryTest, ProcessesWithoutARaiseFlag)
{
    // With this rule the library has a 1 to deliver and nowhere to put it, which is the case that
    // would write through the null pointer.
    library.SetRule(kCode, Rule::Raise);
    const ErrorRec record = MakeRecord(kCode, "no flag");
    library.ProcessErrorRec(&record, nullptr);
    library.ProcessFormatErrorRec(&record, nullptr, nullptr, -1);
    library.ProcessErrorRec(nullptr, nullptr);
    // Three calls but two reports: the null record is not counted and does not touch LastError.
    EXPECT_EQ(library.ReportCount(), 2);
    EXPECT_EQ(library.LastError(), kCode);
}

TEST_F(LibraryTest, ProcessedReportFillsBlockLastErrorHistoryAndFile)
{
    // Reports reach the file only once a path is set, so this comes before the call.
    library.SetErrorFile(kLog);
    ErrorRec record = MakeRecord(kCode, "Illegal printer handle %d");
    StorePString(record.ExceptionText, "Access violation");
    // Printed with eight hex digits, leading zeros kept: 0x0040a1b2.
    record.ExceptionAddress = 0x0040a1b2;
    record.SystemError = 6;
    const FmtArg arg{99, kFmtTagInt, {}};
    Bool8 raise = 0xCC;
    library.ProcessFormatErrorRec(&record, &raise, &arg, 0);

    const ErrorInfo* info = library.GetErrorInfoPtr();
    EXPECT_EQ(info->InfoCode, kCode);
    EXPECT_EQ(LoadPString(info->InfoText), "Illegal printer handle 99");
    EXPECT_EQ(library.LastError(), kCode);
    EXPECT_EQ(library.ReportCount(), 1);
    Report report;
    // ASSERT rather than EXPECT, because the report holds nothing worth comparing when the lookup
    // fails.
    ASSERT_TRUE(library.LastReport(0, report));
    EXPECT_EQ(report.Code, kCode);
    EXPECT_EQ(report.Text, "Illegal printer handle 99");
    EXPECT_EQ(report.ThreadId, platform.ThreadId);
    EXPECT_EQ(report.Tick, platform.Tick);
    // The whole line is compared, so the order of its parts is fixed: time, thread, code, filled
    // text, exception, system error, then CR LF.
    EXPECT_EQ(sink.Files[kLog], std::string(kLinePrefix) +
                                    "code 3654: Illegal printer handle 99 [exception \"Access violation\" at "
                                    "0x0040a1b2] [system error 6]\r\n");
}

TEST_F(LibraryTest, PlainReportKeepsPercentSigns)
{
    // FillFormat would turn "100%%" into "100%". Both signs surviving shows that the plain call
    // never fills its text.
    Process(kCode, "100%% %d done");
    EXPECT_EQ(LoadPString(library.GetErrorInfoPtr()->InfoText), "100%% %d done");
}

TEST_F(LibraryTest, IgnoredReportLeavesEverythingAsItWas)
{
    library.SetErrorFile(kLog);
    // Gives the block, LastError, the history and the file a known content that the ignored
    // reports below must not change.
    Process(1, "before");
    ErrorInfo before;
    // A copy is needed because GetErrorInfoPtr points at the live block; comparing the pointer
    // with itself later would prove nothing.
    std::memcpy(&before, library.GetErrorInfoPtr(), sizeof(before));

    // Three separate ways to ignore a code: a mark, a rule for the code, and the default rule.
    for (const auto& ignore : std::initializer_list<std::function<void()>>{
             [&] { library.IgnoreError(kCode); }, [&] { library.SetRule(kCode, Rule::Ignore); },
             [&] { library.SetDefaultRule(Rule::Ignore); }}) {
        // Undoes the way used in the round before, so that each one has to work by itself.
        library.ClearErrorSpecials(kCode);
        library.ClearRule(kCode);
        library.SetDefaultRule(Rule::Log);
        ignore();
        EXPECT_EQ(library.NeedProcessForCode(kCode), 0);
        EXPECT_EQ(Process(kCode, "ignored"), 0);
        EXPECT_EQ(library.LastError(), 1);
        // Compares the block byte for byte, so a change to any of its fields is noticed and not
        // just one to the code or text.
        EXPECT_EQ(std::memcmp(&before, library.GetErrorInfoPtr(), sizeof(before)), 0);
        EXPECT_EQ(library.ReportCount(), 1);
        EXPECT_EQ(sink.Files[kLog], std::string(kLinePrefix) + "code 1: before\r\n");
    }
}

TEST_F(LibraryTest, NeedProcessForCodeFollowsRulesAndMarks)
{
    EXPECT_EQ(library.NeedProcessForCode(kCode), 1);
    library.SetRule(kCode, Rule::Raise);
    library.ExceptError(kCode);
    // Still 1 with an except mark: such a report is logged, it just does not raise.
    EXPECT_EQ(library.NeedProcessForCode(kCode), 1);
    library.IgnoreError(kCode);
    EXPECT_EQ(library.NeedProcessForCode(kCode), 0);
    // Marks belong to one code; its neighbour is unaffected.
    EXPECT_EQ(library.NeedProcessForCode(kCode + 1), 1);
    library.ClearErrorSpecials(kCode);
    EXPECT_EQ(library.NeedProcessForCode(kCode), 1);
}

// The library keeps its decisions per code between reports; every change of rules or marks
// must reach the next report of a code decided before it, whichever way it is asked.
TEST_F(LibraryTest, EveryChangeOfRulesOrMarksReachesACodeDecidedBefore)
{
    struct ChangeCase {
        const char* Name;
        std::function<void(Library&)> Before;  // then kCode is decided
        std::function<void(Library&)> Change;
        Fate Expected;
    };
    const ChangeCase cases[] = {
        {"rule raise set", [](Library&) {}, [](Library& l) { l.SetRule(kCode, Rule::Raise); }, Fate::Raised},
        {"rule ignore set", [](Library&) {}, [](Library& l) { l.SetRule(kCode, Rule::Ignore); }, Fate::Ignored},
        {"rule removed", [](Library& l) { l.SetRule(kCode, Rule::Ignore); }, [](Library& l) { l.ClearRule(kCode); },
         Fate::Logged},
        {"default rule raise", [](Library&) {}, [](Library& l) { l.SetDefaultRule(Rule::Raise); }, Fate::Raised},
        {"ignore mark", [](Library&) {}, [](Library& l) { l.IgnoreError(kCode); }, Fate::Ignored},
        {"except mark", [](Library& l) { l.SetRule(kCode, Rule::Raise); }, [](Library& l) { l.ExceptError(kCode); },
         Fate::Logged},
        {"marks cleared", [](Library& l) { l.IgnoreError(kCode); }, [](Library& l) { l.ClearErrorSpecials(kCode); },
         Fate::Logged},
        {"reset", [](Library& l) { l.IgnoreError(kCode); },
         [](Library& l) {
             Configuration config;
             config.Rules = {{kCode, Rule::Raise}};
             l.Reset(config);
         },
         Fate::Raised},
    };
    for (const ChangeCase& c : cases) {
        for (const bool askFirst : {false, true}) {
            library.Reset(Configuration{});
            c.Before(library);
            // Decided once by the question, once by a report: each keeps the decision.
            if (askFirst)
                library.NeedProcessForCode(kCode);
            else
                Process(kCode);
            c.Change(library);
            const std::int32_t reports = library.ReportCount();
            const Bool8 raise = Process(kCode);
            const bool processed = library.ReportCount() != reports;
            EXPECT_EQ(library.NeedProcessForCode(kCode), ToBool8(c.Expected != Fate::Ignored)) << c.Name;
            EXPECT_EQ(processed, c.Expected != Fate::Ignored) << c.Name << (askFirst ? ", asked first" : "");
            EXPECT_EQ(raise, ToBool8(c.Expected == Fate::Raised)) << c.Name << (askFirst ? ", asked first" : "");
        }
    }
}

// Far more codes than decisions kept: each code still gets its own rule's answer, also when
// the decisions of other codes took its place in between.
TEST_F(LibraryTest, ManyCodesEachGetTheirOwnDecision)
{
    constexpr std::int32_t kCodes = 1000;
    const auto ruleOf = [](std::int32_t code) { return static_cast<Rule>(code % 3); };
    for (std::int32_t code = 0; code < kCodes; ++code)
        library.SetRule(code * 7 - 300, ruleOf(code));
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int32_t code = 0; code < kCodes; ++code) {
            const std::int32_t reported = code * 7 - 300;
            ASSERT_EQ(library.NeedProcessForCode(reported), ToBool8(ruleOf(code) != Rule::Ignore))
                << "code " << reported << ", pass " << pass;
            ASSERT_EQ(Process(reported), ToBool8(ruleOf(code) == Rule::Raise)) << "code " << reported << ", pass " << pass;
        }
    }
}

TEST_F(LibraryTest, CutsFinishedTextTo255Bytes)
{
    // Exactly 255 bytes is the longest text that comes through whole.
    const std::string full(255, 'x');
    Process(kCode, full);
    EXPECT_EQ(LoadPString(library.GetErrorInfoPtr()->InfoText), full);

    // The format is 252 bytes and fits in the record. Filled it would be 350, so the cut happens
    // after filling and keeps five of the 100 characters.
    const ErrorRec record = MakeRecord(kCode, std::string(250, 'f') + "%s");
    const PString arg(std::string(100, 'a'));
    const FmtArg args[] = {{reinterpret_cast<AbiAddress>(arg.Bytes), kFmtTagPString, {}}};
    Bool8 raise = 0;
    library.ProcessFormatErrorRec(&record, &raise, args, 0);
    const std::string expected = std::string(250, 'f') + std::string(5, 'a');
    EXPECT_EQ(LoadPString(library.GetErrorInfoPtr()->InfoText), expected);
    Report report;
    ASSERT_TRUE(library.LastReport(0, report));
    EXPECT_EQ(report.Text, expected);
}

TEST_F(LibraryTest, KeepsStatePerThread)
{
    // Writing ThreadId is the whole thread switch: FakePlatform looks up the state by this number
    // and creates it on first use.
    platform.ThreadId = 1;
    ErrorInfo* first = library.GetErrorInfoPtr();
    // Written through the block as a caller would do it. The reports that follow must leave this
    // field alone.
    first->InfoExceptionSlot = 0x1234;
    Process(11, "first");
    library.EnterProtocolStack();
    library.EnterNoOSMode("one");

    platform.ThreadId = 2;
    // The fake keeps its states in a std::map, which does not move its elements, so the first
    // pointer stays valid when this thread's state is added.
    ErrorInfo* second = library.GetErrorInfoPtr();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->InfoCode, 0) << "a new thread's block starts zeroed";
    EXPECT_EQ(library.LastError(), 0);
    EXPECT_EQ(library.ProtocolDepth(), 0);
    EXPECT_EQ(library.NoOSDepth(), 0);
    Process(22, "second");

    platform.ThreadId = 1;
    EXPECT_EQ(library.GetErrorInfoPtr(), first);
    // The block still holds 11 although LastError is 0 by now: entering the protocol stack clears
    // LastError and not the block.
    EXPECT_EQ(first->InfoCode, 11);
    EXPECT_EQ(LoadPString(first->InfoText), "first");
    EXPECT_EQ(first->InfoExceptionSlot, 0x1234u) << "the exception slot belongs to the caller";
    EXPECT_EQ(library.LastError(), 0) << "EnterProtocolStack cleared it";
    EXPECT_EQ(library.ProtocolDepth(), 1);
    EXPECT_EQ(library.NoOSName(), "one");
    EXPECT_EQ(second->InfoCode, 22);
}

TEST_F(LibraryTest, ProtocolBracketsClearLastErrorAndNeverGoBelowZero)
{
    // Each bracket call below is preceded by a report where LastError is checked, so that there is
    // something to clear.
    Process(kCode);
    library.EnterProtocolStack();
    EXPECT_EQ(library.LastError(), 0);
    EXPECT_EQ(library.ProtocolDepth(), 1);
    Process(kCode);
    library.EnterProtocolStack();
    EXPECT_EQ(library.ProtocolDepth(), 2);
    Process(kCode);
    library.LeaveProtocolStack();
    EXPECT_EQ(library.LastError(), 0);
    library.LeaveProtocolStack();
    Process(kCode);
    // One leave too many: the depth is already 0 and stays there.
    library.LeaveProtocolStack();
    EXPECT_EQ(library.ProtocolDepth(), 0);
    EXPECT_EQ(library.LastError(), 0) << "an unmatched leave still clears LastError";
    // Goes straight to 1. Had the unmatched leave been counted as -1, this would give 0.
    library.EnterProtocolStack();
    EXPECT_EQ(library.ProtocolDepth(), 1);
}

TEST_F(LibraryTest, NoOSBracketsKeepTheirNames)
{
    EXPECT_EQ(library.NoOSName(), "");
    library.EnterNoOSMode("outer");
    // A null name still opens a level: the depth becomes 2, and one leave brings "outer" back.
    library.EnterNoOSMode(nullptr);
    EXPECT_EQ(library.NoOSDepth(), 2);
    EXPECT_EQ(library.NoOSName(), "");
    library.NoOSMode();
    EXPECT_EQ(library.NoOSName(), "outer");
    library.NoOSMode();
    // Unmatched, as only two levels were opened. The next enter must start again at depth 1.
    library.NoOSMode();
    EXPECT_EQ(library.NoOSDepth(), 0);
    library.EnterNoOSMode("again");
    EXPECT_EQ(library.NoOSDepth(), 1);
    EXPECT_EQ(library.NoOSName(), "again");
}

TEST_F(LibraryTest, HistoryKeepsTheLast256)
{
    // 300 reports into 256 places: codes 0 to 43 are pushed out, 44 to 299 remain.
    for (std::int32_t i = 0; i < 300; ++i)
        Process(i, "report " + std::to_string(i));
    // Counts all reports since the last reset, not just those still kept.
    EXPECT_EQ(library.ReportCount(), 300);
    struct BackCase {
        std::int32_t Back;
        bool Found;
        std::int32_t Code;
    };
    // Back counts from the newest: 0 is code 299, and 255 is 299 - 255 = 44, the oldest one kept.
    // 256 and -1 lie just outside the range at either end.
    const BackCase cases[] = {{0, true, 299}, {1, true, 298}, {255, true, 44}, {256, false, 0}, {-1, false, 0}};
    for (const BackCase& c : cases) {
        Report report;
        ASSERT_EQ(library.LastReport(c.Back, report), c.Found) << "back " << c.Back;
        if (c.Found) {
            EXPECT_EQ(report.Code, c.Code) << "back " << c.Back;
            EXPECT_EQ(report.Text, "report " + std::to_string(c.Code)) << "back " << c.Back;
        }
    }
}

TEST_F(LibraryTest, WritesOneLinePerReportAndNoneWithoutAFile)
{
    // This report is not written later either: the file starts with code 2.
    Process(1, "no file yet");
    EXPECT_TRUE(sink.Files.empty());
    library.SetErrorFile(kLog);
    // The line break inside the text becomes a space, so that one report stays one line and
    // trimming by lines keeps it whole.
    Process(2, "first\nline");
    Process(3, "second");
    EXPECT_EQ(sink.Files[kLog], std::string(kLinePrefix) + "code 2: first line\r\n" + kLinePrefix + "code 3: second\r\n");
    library.SetErrorFile("");
    Process(4, "gone");
    EXPECT_EQ(sink.Files.size(), 1u);
}

TEST_F(LibraryTest, FailingFileDoesNotChangeTheReport)
{
    library.SetErrorFile(kLog);
    // FakeFileSink now refuses every append to this path. The line is lost, but the raise flag,
    // LastError, the block and the count must come out as usual.
    sink.Failing.insert(kLog);
    library.SetRule(kCode, Rule::Raise);
    EXPECT_EQ(Process(kCode, "lost line"), 1);
    EXPECT_EQ(library.LastError(), kCode);
    EXPECT_EQ(library.GetErrorInfoPtr()->InfoCode, kCode);
    EXPECT_EQ(library.ReportCount(), 1);
}

// A file that cannot be written is noted once per cause, never through itself; its lost
// lines are counted and told by a notice before the next line that gets through.
TEST_F(LibraryTest, LinesTheFileDidNotTakeAreNotedOnceAndToldWithTheNextLine)
{
    library.SetErrorFile(kLog);
    sink.Failing.insert(kLog);
    for (int i = 0; i < 3; ++i)
        Process(2, "lost");
    ASSERT_EQ(sink.Notes.size(), 1u) << "one note for one file and cause";
    EXPECT_EQ(sink.Notes[0], std::string("faultlib32: cannot write the error file ") + kLog +
                                 ": Access denied. (system error 5); its lines are lost until it can be written "
                                 "again, and the next line written says how many");
    EXPECT_EQ(sink.Files.count(kLog), 0u);
    EXPECT_EQ(library.ReportCount(), 3) << "the reports stand";

    sink.Failing.clear();
    Process(3, "back");
    Process(4, "after");
    EXPECT_EQ(sink.Files[kLog], std::string(kLinePrefix) + "faultlib32: 3 lines lost before this one: the error file " +
                                    kLog + " could not be written: Access denied. (system error 5)\r\n" +
                                    kLinePrefix + "code 3: back\r\n" + kLinePrefix + "code 4: after\r\n")
        << "told once, before the first line that got through";

    sink.Failing.insert(kLog);
    Process(5, "lost again");
    EXPECT_EQ(sink.Notes.size(), 1u) << "the same cause is not noted again";
    library.Reset(Configuration{});
    library.SetErrorFile(kLog);
    sink.Failing.clear();
    Process(6, "after reset");
    EXPECT_EQ(sink.Files[kLog].substr(sink.Files[kLog].rfind("code 4")), "code 4: after\r\n" + std::string(kLinePrefix) +
                                                                          "code 6: after reset\r\n")
        << "Reset starts over: nothing counted as lost";
}

// A file that takes lines but cannot be trimmed keeps growing: said once per cause, to the
// debugger and in the file itself, whether the trim came after a line or from the host.
TEST_F(LibraryTest, AFileThatCannotBeTrimmedIsNotedOnce)
{
    library.SetErrorFile(kLog);
    library.SetErrorFileLimit(40);
    sink.Untrimmable.insert(kLog);
    sink.Files[kLog] = std::string(50, 'o') + "\r\n";
    Process(2, "over");
    Process(3, "still over");
    library.CutErrorFileIfNeed();
    const std::string note = std::string("cannot trim the error file ") + kLog +
                             " to its limit of 40 bytes: The process cannot access the file because it is being "
                             "used by another process. (system error 32); it grows until it can be trimmed";
    ASSERT_EQ(sink.Notes.size(), 1u);
    EXPECT_EQ(sink.Notes[0], "faultlib32: " + note);
    EXPECT_EQ(sink.Files[kLog], std::string(50, 'o') + "\r\n" + kLinePrefix + "code 2: over\r\n" + kLinePrefix +
                                    "faultlib32: " + note + "\r\n" + kLinePrefix + "code 3: still over\r\n");
    EXPECT_EQ(sink.KeepTailCalls.size(), 3u) << "every line and cut still tries";
}

TEST_F(LibraryTest, TrimsTheFileOnlyWhenOverTheLimit)
{
    // With the limit at 100, a file of more than 100 bytes is cut to whole lines within its last
    // 50.
    library.SetErrorFile(kLog);
    library.SetErrorFileLimit(100);
    struct CutCase {
        const char* Name;
        std::string Before;
        std::string After;
    };
    const std::string line(19, 'a');  // 21 bytes with its line end
    // 98 characters and CR LF make exactly 100 bytes, the largest size that is left alone.
    const std::string at100 = std::string(98, 'o') + "\r\n";
    // In the second row the file has 148 bytes. The sink looks at the last 51: seven from the end
    // of the old line, then two lines of 22. Everything up to the first line end goes, and 44
    // bytes stay. In the last row those 51 bytes hold a single line end, at the very end, so
    // nothing is left.
    const CutCase cases[] = {
        {"at the limit: left alone", at100, at100},
        {"over the limit: newest lines within half of it",
         "old " + at100 + "1" + line + "\r\n2" + line + "\r\n", "1" + line + "\r\n2" + line + "\r\n"},
        {"cut lands on a line start", std::string(58, 'x') + "\r\n" + "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\r\n",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\r\n"},
        {"one line longer than half the limit: nothing kept", std::string(120, 'z') + "\r\n", ""},
    };
    int calls = 0;
    for (const CutCase& c : cases) {
        sink.Files[kLog] = c.Before;
        library.CutErrorFileIfNeed();
        // The count goes up on each call, also when the file is left alone.
        EXPECT_EQ(library.CutCalls(), ++calls) << c.Name;
        EXPECT_EQ(sink.Files[kLog], c.After) << c.Name;
    }
    // Four rows but three trims: at the limit the sink is not asked at all.
    ASSERT_EQ(sink.KeepTailCalls.size(), 3u);
    EXPECT_EQ(sink.KeepTailCalls[0].second, 50);
}

// A host that never calls CutErrorFileIfNeed, or a flood of reports between two calls: the
// file stays within its limit after every line, and keeps the newest lines.
TEST_F(LibraryTest, EveryLineKeepsTheFileWithinTheLimit)
{
    library.SetErrorFile(kLog);
    library.SetErrorFileLimit(1000);
    std::size_t largest = 0;
    for (int i = 0; i < 500; ++i) {
        Process(kCode, "report " + std::to_string(i));
        largest = std::max(largest, sink.Files[kLog].size());
    }
    EXPECT_LE(largest, 1000u);
    EXPECT_GE(sink.Files[kLog].size(), 400u) << "trimmed to half the limit, not emptied";
    EXPECT_NE(sink.Files[kLog].find("report 499\r\n"), std::string::npos);
    EXPECT_EQ(library.CutCalls(), 0) << "the host's own calls are counted apart";
    EXPECT_EQ(library.ReportCount(), 500);
}

TEST_F(LibraryTest, CutWithoutAFileOnlyCounts)
{
    library.CutErrorFileIfNeed();
    // For a path that has no file the sink answers size -1, which is below any limit, so nothing
    // is trimmed.
    library.SetErrorFile(kLog);  // not there yet
    library.CutErrorFileIfNeed();
    EXPECT_EQ(library.CutCalls(), 2);
    EXPECT_TRUE(sink.KeepTailCalls.empty());
}

TEST_F(LibraryTest, LimitBelowOneIsIgnored)
{
    library.SetErrorFile(kLog);
    // The two calls after this one must not replace the 10. The file below has 12 bytes, just over
    // it, and a KeepTail of 5 shows that 10 is still in force.
    library.SetErrorFileLimit(10);
    library.SetErrorFileLimit(0);
    library.SetErrorFileLimit(-5);
    sink.Files[kLog] = "aaaa\r\nbbbb\r\n";
    library.CutErrorFileIfNeed();
    ASSERT_EQ(sink.KeepTailCalls.size(), 1u);
    EXPECT_EQ(sink.KeepTailCalls[0].second, 5);
}

TEST_F(LibraryTest, ResetStartsOverWithTheConfiguration)
{
    platform.ThreadId = 2;
    Process(5, "other thread");
    platform.ThreadId = 1;
    library.SetRule(kCode, Rule::Raise);
    library.IgnoreError(7);
    library.ExceptError(8);
    Process(kCode);
    library.CutErrorFileIfNeed();
    library.EnterProtocolStack();
    library.EnterNoOSMode("x");

    Configuration config;
    config.ErrorFile = kLog;
    config.ErrorFileLimit = 4096;
    config.DefaultRule = Rule::Raise;
    config.Rules = {{9, Rule::Ignore}};
    config.Notice = "skipped unreadable settings lines 3 of x.ini";
    library.Reset(config);

    EXPECT_EQ(library.ReportCount(), 0);
    EXPECT_EQ(library.CutCalls(), 0);
    Report report;
    EXPECT_FALSE(library.LastReport(0, report));
    EXPECT_EQ(library.LastError(), 0);
    EXPECT_EQ(library.GetErrorInfoPtr()->InfoCode, 0);
    EXPECT_EQ(library.ProtocolDepth(), 0);
    EXPECT_EQ(library.NoOSDepth(), 0);
    EXPECT_EQ(sink.Files[kLog], "2026-12-22 23:10:05.123 thread 0x00000001 faultlib32: skipped unreadable settings "
                                "lines 3 of x.ini\r\n");
    EXPECT_EQ(library.NeedProcessForCode(9), 0) << "rule of the configuration";
    EXPECT_EQ(Process(7), 1) << "marks are gone, default rule raise";
    EXPECT_EQ(Process(8), 1) << "marks are gone, default rule raise";

    platform.ThreadId = 2;
    EXPECT_EQ(library.LastError(), 5) << "other threads keep their state";
}

}  // namespace
}  // namespace faultlib::core
