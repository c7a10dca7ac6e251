// Interface calls armed with FaultlibRaiseIn: the structured exception that leaves each of
// them at entry or at return, what the call did before it raised, count limits, report code
// filters, other threads, disarming and reset.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hostenv/faultlib32/tests/win32/DllFixture.h"
#include "platform/SehGuard.h"
#include "tests/support/ArmedRaise.h"
#include "tests/support/TestThread.h"

namespace faultlib::testing {
namespace {

using RaiseTest = DllTest;
using platform::SehGuarded;
using platform::SehRecord;
using testing_support::TestThread;

constexpr std::int32_t kCode = 3654;        // rule raise: the code whose marks the rows change
constexpr std::int32_t kReportCode = 3700;  // rule raise: the code the rows report
constexpr std::int32_t kOther = 3658;       // logged

::testing::AssertionResult RaisedBy(const SehRecord& r, std::int32_t ordinal)
{
    return testing_support::RaisedBy(r, control::kFaultlibRaiseCode, ordinal);
}

// What an interface call may have changed.  Read back through the control exports, except
// RaisesCode: a report of kCode is processed last to see whether it is raised.
struct State {
    std::int32_t Reports, ProtocolDepth, NoOSDepth, LastError, CutCalls;
    Bool8 RaiseFlag;   // what the row's report calls wrote into *raise (0xCC: nothing)
    Bool8 NeedsCode;   // NeedProcessForCode(kCode)
    Bool8 RaisesCode;  // *raise of a report of kCode

    bool operator==(const State& o) const
    {
        return Reports == o.Reports && ProtocolDepth == o.ProtocolDepth && NoOSDepth == o.NoOSDepth &&
               LastError == o.LastError && CutCalls == o.CutCalls && RaiseFlag == o.RaiseFlag &&
               NeedsCode == o.NeedsCode && RaisesCode == o.RaisesCode;
    }
};

std::ostream& operator<<(std::ostream& out, const State& s)
{
    return out << "{reports " << s.Reports << ", protocol depth " << s.ProtocolDepth << ", no-OS depth "
               << s.NoOSDepth << ", LastError " << s.LastError << ", cut calls " << s.CutCalls << ", *raise "
               << int(s.RaiseFlag) << ", needs kCode " << int(s.NeedsCode) << ", raises kCode " << int(s.RaisesCode)
               << "}";
}

// One interface function: its call, and what its work changes.
struct FunctionCase {
    const char* Name;
    std::int32_t Ordinal;
    std::function<void(const faultlib::Api&, Bool8* raise)> Call;
    std::function<void(State&)> Work;
    std::function<void(const faultlib::Api&)> Setup;  // before the call, may be empty
};

const ErrorRec kRecord = MakeRecord(kReportCode, "report %d");
const FmtArg kArg{7, kFmtTagInt, {}};

const FunctionCase kFunctions[] = {
    {"GetErrorInfoSize", 1, [](const faultlib::Api& a, Bool8*) { a.GetErrorInfoSize(); }, [](State&) {}, {}},
    {"GetErrorInfoPtr", 2, [](const faultlib::Api& a, Bool8*) { a.GetErrorInfoPtr(); }, [](State&) {}, {}},
    {"ProcessErrorRec", 3, [](const faultlib::Api& a, Bool8* raise) { a.ProcessErrorRec(&kRecord, raise, 0); },
     [](State& s) {
         ++s.Reports;
         s.LastError = kReportCode;
         s.RaiseFlag = 1;
     },
     {}},
    {"ProcessFormatErrorRec", 4,
     [](const faultlib::Api& a, Bool8* raise) { a.ProcessFormatErrorRec(&kRecord, raise, 0, &kArg, 0); },
     [](State& s) {
         ++s.Reports;
         s.LastError = kReportCode;
         s.RaiseFlag = 1;
     },
     {}},
    {"NeedProcessForCode", 5, [](const faultlib::Api& a, Bool8*) { a.NeedProcessForCode(kCode); }, [](State&) {},
     {}},
    {"CutErrorFileIfNeed", 6, [](const faultlib::Api& a, Bool8*) { a.CutErrorFileIfNeed(); },
     [](State& s) { ++s.CutCalls; }, {}},
    {"IgnoreError", 7, [](const faultlib::Api& a, Bool8*) { a.IgnoreError(kCode); },
     [](State& s) { s.NeedsCode = s.RaisesCode = 0; }, {}},
    {"ExceptError", 8, [](const faultlib::Api& a, Bool8*) { a.ExceptError(kCode); },
     [](State& s) { s.RaisesCode = 0; }, {}},
    {"ClearErrorSpecials", 9, [](const faultlib::Api& a, Bool8*) { a.ClearErrorSpecials(kCode); },
     [](State& s) { s.NeedsCode = s.RaisesCode = 1; }, [](const faultlib::Api& a) { a.IgnoreError(kCode); }},
    {"EnterProtocolStack", 10, [](const faultlib::Api& a, Bool8*) { a.EnterProtocolStack(); },
     [](State& s) {
         ++s.ProtocolDepth;
         s.LastError = 0;
     },
     {}},
    {"LeaveProtocolStack", 11, [](const faultlib::Api& a, Bool8*) { a.LeaveProtocolStack(); },
     [](State& s) {
         --s.ProtocolDepth;
         s.LastError = 0;
     },
     {}},
    {"LastError", 12, [](const faultlib::Api& a, Bool8*) { a.LastError(); }, [](State&) {}, {}},
    {"EnterNoOSMode", 13, [](const faultlib::Api& a, Bool8*) { a.EnterNoOSMode("row"); },
     [](State& s) { ++s.NoOSDepth; }, {}},
    {"NoOSMode", 14, [](const faultlib::Api& a, Bool8*) { a.NoOSMode(0); }, [](State& s) { --s.NoOSDepth; }, {}},
};

class ArmedCallTest : public RaiseTest {
protected:
    // Rules for both codes, one open bracket of each kind and one logged report, so that every
    // function has something to change.
    void Prepare(const FunctionCase& f)
    {
        Ctl().Reset();
        Ctl().SetRule(kCode, control::kRuleRaise);
        Ctl().SetRule(kReportCode, control::kRuleRaise);
        Api().EnterProtocolStack();
        Api().EnterNoOSMode("outer");
        Process(kOther);
        if (f.Setup)
            f.Setup(Api());
        flag_ = 0xCC;
    }

    // Under a guard: a function still armed by mistake must not take the test program down.
    State Read()
    {
        State s{};
        SehRecord record{};
        const bool returned = SehGuarded(
            [&] {
                s.Reports = Ctl().GetReportCount();
                s.ProtocolDepth = Ctl().GetProtocolDepth();
                s.NoOSDepth = Ctl().GetNoOSDepth();
                s.LastError = Api().LastError();
                s.CutCalls = Ctl().GetCutCalls();
                s.RaiseFlag = flag_;
                s.NeedsCode = Api().NeedProcessForCode(kCode);
                s.RaisesCode = Process(kCode);
            },
            &record);
        EXPECT_TRUE(returned) << "reading the state raised";
        return s;
    }

    Bool8 flag_ = 0xCC;
};

// Each function armed once at each point: the exception comes out of the call, the call has
// done nothing (entry) or all of its work (return), and the next call goes through.
TEST_F(ArmedCallTest, EachFunctionRaisesAtEntryOrAtReturn)
{
    for (const FunctionCase& f : kFunctions) {
        for (const std::int32_t when : {control::kRaiseOnEntry, control::kRaiseOnReturn}) {
            const std::string row = std::string(f.Name) + (when == control::kRaiseOnEntry ? " on entry" : " on return");
            Prepare(f);
            State expected = Read();
            if (when == control::kRaiseOnReturn)
                f.Work(expected);
            Prepare(f);
            Ctl().RaiseIn(f.Name, control::kAnyReportCode, when, 1);

            SehRecord record{};
            ASSERT_FALSE(SehGuarded([&] { f.Call(Api(), &flag_); }, &record)) << row << ": no exception";
            EXPECT_TRUE(RaisedBy(record, f.Ordinal)) << row;
            EXPECT_EQ(Ctl().GetRaiseCount(), 1) << row;
            EXPECT_EQ(Read(), expected) << row;

            EXPECT_TRUE(SehGuarded([&] { f.Call(Api(), &flag_); }, &record)) << row << ": raised a second time";
            EXPECT_EQ(Ctl().GetRaiseCount(), 1) << row;
        }
    }
}

TEST_F(RaiseTest, ReportCodeChoosesTheCallsThatRaise)
{
    Ctl().RaiseIn("ProcessErrorRec", kCode, control::kRaiseOnEntry, 2);
    const struct {
        const char* Name;
        bool NullRecord;
        std::int32_t Code;
        bool Raises;
    } calls[] = {
        {"other code", false, kOther, false},
        {"armed code", false, kCode, true},
        {"null record", true, 0, false},
        {"armed code again", false, kCode, true},
        {"armed code, count used up", false, kCode, false},
    };
    for (const auto& call : calls) {
        const std::int32_t reports = Ctl().GetReportCount();
        const ErrorRec record = MakeRecord(call.Code, call.Name);
        Bool8 raise = 0xCC;
        SehRecord seen{};
        const bool returned = SehGuarded(
            [&] { Api().ProcessErrorRec(call.NullRecord ? nullptr : &record, &raise, 0); }, &seen);
        EXPECT_EQ(returned, !call.Raises) << call.Name;
        if (call.Raises) {
            EXPECT_TRUE(RaisedBy(seen, 3)) << call.Name;
            EXPECT_EQ(raise, 0xCC) << call.Name << ": *raise written before the raise on entry";
        }
        const bool recorded = !call.Raises && !call.NullRecord;
        EXPECT_EQ(Ctl().GetReportCount(), reports + (recorded ? 1 : 0)) << call.Name;
    }
    EXPECT_EQ(Ctl().GetRaiseCount(), 2);
    // The code filters only the function it was armed for.
    SehRecord seen{};
    EXPECT_TRUE(SehGuarded([&] { Api().IgnoreError(kCode); }, &seen));
}

TEST_F(RaiseTest, CallsOfEveryThreadRaise)
{
    Ctl().RaiseIn("EnterProtocolStack", control::kAnyReportCode, control::kRaiseOnReturn, 1);
    bool returned = true;
    SehRecord seen{};
    std::int32_t depth = -1;
    TestThread thread([&] {
        returned = SehGuarded([&] { Api().EnterProtocolStack(); }, &seen);
        depth = Ctl().GetProtocolDepth();
    });
    thread.Join();
    EXPECT_FALSE(returned);
    EXPECT_TRUE(RaisedBy(seen, 10));
    EXPECT_EQ(depth, 1) << "the bracket opened before the raise";
    EXPECT_EQ(Ctl().GetProtocolDepth(), 0) << "the test thread's own depth";
    EXPECT_EQ(Ctl().GetRaiseCount(), 1);
}

// LastError and NoOSMode armed, LastError raised once; then each way of taking armings back.
TEST_F(RaiseTest, DisarmingAndResetStopTheRaises)
{
    const struct {
        const char* Name;
        std::function<void(const Control&)> Disarm;
        bool LastErrorRaises, NoOSModeRaises;
        std::int32_t RaiseCountAfter;  // before the calls below
    } cases[] = {
        {"count 0", [](const Control& c) { c.RaiseIn("LastError", control::kAnyReportCode, 0, 0); }, false, true, 1},
        {"negative count", [](const Control& c) { c.RaiseIn("LastError", control::kAnyReportCode, 1, -1); }, false,
         true, 1},
        {"null name", [](const Control& c) { c.RaiseIn(nullptr, control::kAnyReportCode, 0, 1); }, false, false, 0},
        {"empty name", [](const Control& c) { c.RaiseIn("", control::kAnyReportCode, 0, 1); }, false, false, 0},
        {"FaultlibReset", [](const Control& c) { c.Reset(); }, false, false, 0},
        {"unknown name changes nothing",
         [](const Control& c) { c.RaiseIn("lasterror", control::kAnyReportCode, 0, 0); }, true, true, 1},
        {"unknown point changes nothing",
         [](const Control& c) { c.RaiseIn("LastError", control::kAnyReportCode, 2, 0); }, true, true, 1},
    };
    for (const auto& row : cases) {
        Ctl().Reset();
        Ctl().RaiseIn("LastError", control::kAnyReportCode, control::kRaiseOnEntry, 5);
        Ctl().RaiseIn("NoOSMode", control::kAnyReportCode, control::kRaiseOnEntry, 5);
        SehRecord seen{};
        ASSERT_FALSE(SehGuarded([&] { Api().LastError(); }, &seen)) << row.Name;
        row.Disarm(Ctl());
        EXPECT_EQ(Ctl().GetRaiseCount(), row.RaiseCountAfter) << row.Name;
        EXPECT_EQ(!SehGuarded([&] { Api().LastError(); }, &seen), row.LastErrorRaises) << row.Name;
        EXPECT_EQ(!SehGuarded([&] { Api().NoOSMode(0); }, &seen), row.NoOSModeRaises) << row.Name;
    }
}

}  // namespace
}  // namespace faultlib::testing
