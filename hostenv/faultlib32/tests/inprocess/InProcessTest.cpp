// The in-process library as other code's tests use it: through its function table, from real
// threads, with a real error file.
#include "hostenv/faultlib32/InProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <stdlib.h>  // mkdtemp

#include "abi/PString.h"

namespace faultlib::inprocess {
namespace {

// Drives the library through the function table from Table() and through its own functions such as
// SetRule and ReportCount, and checks that both act on the same state. Tests build zeroed records,
// send them in, and read back the raise answer, the info block, the history, the depths or the
// error file. The report count is shared by the process, while the info block, the last error and
// the protocol depth belong to a thread. State outlives a single test, so the fixture calls Reset
// before and after each one.
ErrorRec MakeRecord(std::int32_t code, std::string_view text)
{
    ErrorRec record;
    std::memset(&record, 0, sizeof(record));
    record.RecSize = kErrorRecSize;
    record.ErrorCode = code;
    StorePString(record.ErrorText, text);
    return record;
}

class InProcessTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    Bool8 Report(std::int32_t code, std::string_view text = "text")
    {
        const ErrorRec record = MakeRecord(code, text);
        // Neither 0 nor 1, so a call that never writes its answer fails the comparison.
        Bool8 raise = 0xCC;
        api.ProcessErrorRec(&record, &raise, 0);
        return raise;
    }

    const faultlib::Api& api = Table();
};

// Each slot of the table does its own function's job, so a table in the wrong order fails.
TEST_F(InProcessTest, TableSlotsDoTheirOwnJobs)
{
    EXPECT_EQ(api.GetErrorInfoSize(), 512);
    // Both codes would raise by rule, so the 0 answers from Report below come from the marks.
    // NeedProcessForCode tells the marks apart: 0 for the ignored code, 1 for the excepted one.
    SetRule(1, Rule::Raise);
    SetRule(2, Rule::Raise);
    api.IgnoreError(1);
    api.ExceptError(2);
    EXPECT_EQ(api.NeedProcessForCode(1), 0);
    EXPECT_EQ(api.NeedProcessForCode(2), 1);
    EXPECT_EQ(Report(1), 0);
    EXPECT_EQ(Report(2), 0);
    api.ClearErrorSpecials(1);
    api.ClearErrorSpecials(2);
    EXPECT_EQ(Report(1), 1);

    const ErrorRec record = MakeRecord(3, "handle %d");
    const FmtArg arg{7, kFmtTagInt, {}};
    Bool8 raise = 0xCC;
    // One argument goes with a final 0 and %d is still filled in, so that 0 is not a count of
    // arguments.
    api.ProcessFormatErrorRec(&record, &raise, 0, &arg, 0);
    EXPECT_EQ(raise, 0);
    EXPECT_EQ(LoadPString(api.GetErrorInfoPtr()->InfoText), "handle 7");
    EXPECT_EQ(api.LastError(), 3);

    // Code 3 was the last error a moment ago; inside the protocol stack LastError answers 0.
    api.EnterProtocolStack();
    EXPECT_EQ(api.LastError(), 0);
    EXPECT_EQ(ProtocolDepth(), 1);
    api.LeaveProtocolStack();
    EXPECT_EQ(ProtocolDepth(), 0);

    api.EnterNoOSMode("printing");
    EXPECT_EQ(NoOSDepth(), 1);
    EXPECT_EQ(NoOSName(), "printing");
    api.NoOSMode(0);
    EXPECT_EQ(NoOSDepth(), 0);

    api.CutErrorFileIfNeed();
    EXPECT_EQ(CutCalls(), 1);
}

TEST_F(InProcessTest, RulesAndDefaultRule)
{
    SetDefaultRule(Rule::Raise);
    SetRule(5, Rule::Log);
    SetRule(6, Rule::Ignore);
    EXPECT_EQ(Report(4), 1);
    EXPECT_EQ(Report(5), 0);
    EXPECT_EQ(Report(6), 0);
    // Codes 4 and 5 count, one raised and one logged; code 6 does not.
    EXPECT_EQ(ReportCount(), 2) << "the ignored report is not counted";
    ClearRule(5);
    EXPECT_EQ(Report(5), 1);
}

TEST_F(InProcessTest, HistoryAndReset)
{
    Report(10, "ten");
    Report(11, "eleven");
    std::int32_t code = 0;
    std::string text;
    // Going back 0 means the latest report, so 1 is "ten". With two reports in the history, 2 is
    // already too far and answers false.
    ASSERT_TRUE(LastReport(1, code, text));
    EXPECT_EQ(code, 10);
    EXPECT_EQ(text, "ten");
    EXPECT_FALSE(LastReport(2, code, text));

    // Leaves a rule, a mark and an open protocol level behind; the checks after Reset look for
    // each of them.
    SetRule(12, Rule::Ignore);
    api.IgnoreError(13);
    api.EnterProtocolStack();
    Reset();
    EXPECT_EQ(ReportCount(), 0);
    EXPECT_FALSE(LastReport(0, code, text));
    EXPECT_EQ(api.LastError(), 0);
    EXPECT_EQ(api.GetErrorInfoPtr()->InfoCode, 0);
    EXPECT_EQ(ProtocolDepth(), 0);
    EXPECT_EQ(api.NeedProcessForCode(12), 1);
    EXPECT_EQ(api.NeedProcessForCode(13), 1);
}

TEST_F(InProcessTest, EachThreadHasItsOwnBlockAndLastError)
{
    Report(100, "main");
    ErrorInfo* mainBlock = api.GetErrorInfoPtr();
    const faultlib::Api* table = &api;
    // The threads only fill this in and the main thread checks it after the joins. The numbers
    // start at values no check expects, so one that was not filled in fails.
    struct Seen {
        ErrorInfo* Block = nullptr;
        std::int32_t CodeAtStart = -1;
        std::int32_t LastErrorAtStart = -1;
        std::int32_t LastError = 0;
        std::string Text;
        int Depth = -1;
    };
    Seen seen[2];
    const auto run = [table](Seen* out, std::int32_t code) {
        out->Block = table->GetErrorInfoPtr();
        out->CodeAtStart = out->Block->InfoCode;
        out->LastErrorAtStart = table->LastError();
        out->Depth = ProtocolDepth();
        const ErrorRec record = MakeRecord(code, "thread " + std::to_string(code));
        Bool8 raise = 0;
        table->ProcessErrorRec(&record, &raise, 0);
        out->LastError = table->LastError();
        out->Text = LoadPString(out->Block->InfoText);
    };
    // The main thread is one level deep before the others start, so the depth 0 they see shows
    // that depth is not shared.
    api.EnterProtocolStack();
    std::thread first(run, &seen[0], 201);
    std::thread second(run, &seen[1], 202);
    first.join();
    second.join();

    for (int i = 0; i < 2; ++i) {
        const std::int32_t code = 201 + i;
        EXPECT_NE(seen[i].Block, mainBlock) << code;
        EXPECT_EQ(seen[i].CodeAtStart, 0) << code;
        EXPECT_EQ(seen[i].LastErrorAtStart, 0) << code;
        EXPECT_EQ(seen[i].Depth, 0) << code;
        EXPECT_EQ(seen[i].LastError, code);
        EXPECT_EQ(seen[i].Text, "thread " + std::to_string(code));
    }
    EXPECT_NE(seen[0].Block, seen[1].Block);
    EXPECT_EQ(api.LastError(), 0);
    // Read through the pointer taken before the threads ran: their reports 201 and 202 left this
    // block alone.
    EXPECT_EQ(mainBlock->InfoCode, 100);
    EXPECT_EQ(ReportCount(), 3) << "the count is process-wide";
    api.LeaveProtocolStack();
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the "\r\n" line ends as they are in the file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The library answers from decisions it keeps between reports, read without its lock: once a
// change has returned on one thread, another thread is never answered from before it.  For
// each code in turn, one thread asks (the library keeps the answer), another marks the code
// ignored, and the first asks again.
TEST_F(InProcessTest, NoThreadIsAnsweredFromBeforeAChangeThatHasReturned)
{
    constexpr std::int32_t kCodes = 2000;
    const faultlib::Api& api = Table();
    std::atomic<std::int32_t> asked{-1};
    std::atomic<std::int32_t> ignored{-1};
    std::thread changer([&] {
        for (std::int32_t code = 0; code < kCodes; ++code) {
            while (asked.load(std::memory_order_acquire) < code)
                std::this_thread::yield();
            api.IgnoreError(code);
            ignored.store(code, std::memory_order_release);
        }
    });
    std::int32_t stale = 0;
    for (std::int32_t code = 0; code < kCodes; ++code) {
        const Bool8 before = api.NeedProcessForCode(code);
        asked.store(code, std::memory_order_release);
        while (ignored.load(std::memory_order_acquire) < code)
            std::this_thread::yield();
        if (before != 1 || api.NeedProcessForCode(code) != 0)
            ++stale;
    }
    changer.join();
    EXPECT_EQ(stale, 0) << "codes answered as before the change they were asked after";
}

TEST_F(InProcessTest, WritesAndTrimsARealErrorFile)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "faultlib_inprocess_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path log = folder / "faultlib32.log";
    SetErrorFile(log.string());
    SetErrorFileLimit(1024 * 1024);

    for (int i = 0; i < 20; ++i)
        Report(i, "line " + std::to_string(i));
    const std::string before = ReadFile(log);
    EXPECT_GT(before.size(), 400u);
    EXPECT_NE(before.find(" code 0: line 0\r\n"), std::string::npos);

    // A limit lowered below the file's size: the host's call trims it.
    SetErrorFileLimit(400);
    api.CutErrorFileIfNeed();
    const std::string after = ReadFile(log);
    EXPECT_LE(after.size(), 200u);
    EXPECT_GT(after.size(), 100u);
    EXPECT_EQ(before.compare(before.size() - after.size(), after.size(), after), 0) << "the newest part stays";
    EXPECT_EQ(before[before.size() - after.size() - 1], '\n') << "it starts at a line";
    EXPECT_NE(after.find(" code 19: line 19\r\n"), std::string::npos);

    // Further lines keep the real file within the limit on their own.
    for (int i = 20; i < 60; ++i) {
        Report(i, "line " + std::to_string(i));
        EXPECT_LE(ReadFile(log).size(), 400u) << "after line " << i;
    }
    EXPECT_NE(ReadFile(log).find(" code 59: line 59\r\n"), std::string::npos);

    SetErrorFile("");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace faultlib::inprocess
