// The error file through the DLL: its lines, lines of several threads, trimming, lines it could
// not take, and where it is by default.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "abi/PString.h"
#include "hostenv/faultlib32/tests/win32/DllFixture.h"
#include "tests/support/DebugOutput.h"
#include "tests/support/TestThread.h"

namespace faultlib::testing {
namespace {

using ErrorFileTest = DllTest;
using testing_support::TestThread;

// Checks the error file that the loaded DLL writes: the shape of a line, writing from several
// threads, trimming, a path that cannot be written, and the default place. Tests name a file
// through the control interface, send reports, then read the whole file back. Lines splits it at
// CR LF, AfterTime checks and drops the time, and ThreadField builds the thread part, so the rest
// of a line can be compared exactly.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // A tail without CR LF still becomes a line, so a half-written one shows up in the count.
        // Text that ends in CR LF gives no empty last line.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// "YYYY-MM-DD hh:mm:ss.mmm " dropped; "" when the line does not start with such a time.
std::string AfterTime(const std::string& line)
{
    const std::string shape = "dddd-dd-dd dd:dd:dd.ddd ";
    // Also keeps line[i] in range in the loop below.
    if (line.size() < shape.size())
        return std::string();
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // In the shape a 'd' stands for one digit and other characters for themselves. The cast is
        // needed because isdigit is undefined for negative char values.
        const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (shape[i] == 'd' ? !digit : line[i] != shape[i])
            return std::string();
    }
    return line.substr(shape.size());
}

std::string ThreadField(DWORD id)
{
    char text[32];
    std::snprintf(text, sizeof(text), "thread 0x%08lx ", static_cast<unsigned long>(id));
    return text;
}

TEST_F(ErrorFileTest, WritesOneLinePerProcessedReport)
{
    const std::string log = temp_.File("errors.log");
    Ctl().SetErrorFile(log.c_str());
    ErrorRec record = MakeRecord(3654, "Illegal printer handle %d");
    // These three fields give the bracketed parts at the end of the first line. The third record
    // leaves them zero, and its line has no brackets.
    StorePString(record.ExceptionText, "Access violation");
    record.ExceptionAddress = 0x0040a1b2;
    record.SystemError = 5;
    const FmtArg arg{99, kFmtTagInt, {}};
    Bool8 raise = 0;
    Api().ProcessFormatErrorRec(&record, &raise, 0, &arg, 0);
    Api().IgnoreError(1);
    Process(1, "ignored: not written");
    // The line feed comes out as a space, which keeps one report on one line.
    Process(3658, "two\nlines");

    const std::vector<std::string> lines = Lines(ReadWholeFile(log));
    ASSERT_EQ(lines.size(), 2u);
    const std::string thread = ThreadField(GetCurrentThreadId());
    EXPECT_EQ(AfterTime(lines[0]), thread + "code 3654: Illegal printer handle 99 [exception \"Access violation\" at "
                                            "0x0040a1b2] [system error 5]");
    EXPECT_EQ(AfterTime(lines[1]), thread + "code 3658: two lines");
}

TEST_F(ErrorFileTest, LinesOfSeveralThreadsStayWhole)
{
    const std::string log = temp_.File("threads.log");
    Ctl().SetErrorFile(log.c_str());
    constexpr int kThreads = 4;
    constexpr int kReports = 100;
    DWORD ids[kThreads] = {};
    {
        std::vector<std::unique_ptr<TestThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop goes on changing it while the thread runs;
            // ids is captured by reference, and each thread writes only its own slot.
            threads.push_back(std::make_unique<TestThread>([&, t] {
                ids[t] = GetCurrentThreadId();
                for (int r = 0; r < kReports; ++r)
                    Process(t, "report " + std::to_string(r) + " " + std::string(60, static_cast<char>('a' + t)));
            }));
        }
    }
    const std::vector<std::string> lines = Lines(ReadWholeFile(log));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kReports));
    // The next report number due from each thread. Threads may interleave in any order, but the
    // lines of one thread must come in the order it sent them.
    int next[kThreads] = {};
    for (const std::string& line : lines) {
        const std::string rest = AfterTime(line);
        const std::size_t code = rest.find(" code ");
        ASSERT_NE(code, std::string::npos) << line;
        // Skips the 6 characters of " code ". One digit is enough because the codes are the thread
        // indexes 0 to 3.
        const int t = rest[code + 6] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        // The 60 repeated letters differ by thread, "aaa..." for 0 and "bbb..." for 1, so a line
        // torn by another thread cannot match.
        EXPECT_EQ(rest, ThreadField(ids[t]) + "code " + std::to_string(t) + ": report " + std::to_string(next[t]) + " " +
                            std::string(60, static_cast<char>('a' + t)));
        ++next[t];
    }
}

TEST_F(ErrorFileTest, TrimsToTheNewestLinesOverTheLimit)
{
    const std::string log = temp_.File("trim.log");
    Ctl().SetErrorFile(log.c_str());
    int written = 0;
    for (; ReadWholeFile(log).size() <= 2000; ++written)
        Process(written, "line " + std::to_string(written));
    const std::string full = ReadWholeFile(log);

    // A file of exactly the limit must stay whole; only a larger one is cut.
    Ctl().SetErrorFileLimit(static_cast<std::int32_t>(full.size()));
    Api().CutErrorFileIfNeed();
    EXPECT_EQ(ReadWholeFile(log), full) << "at the limit nothing is cut";

    Ctl().SetErrorFileLimit(2000);
    Api().CutErrorFileIfNeed();
    const std::string after = ReadWholeFile(log);
    // Half of 2000 is 1000, and 16 whole lines of 60 bytes make 960, which lies between the two
    // bounds.
    EXPECT_LE(after.size(), 1000u);
    EXPECT_GT(after.size(), 800u) << "about half the limit";
    ASSERT_LT(after.size(), full.size());
    EXPECT_EQ(full.compare(full.size() - after.size(), after.size(), after), 0) << "the newest part stays";
    EXPECT_EQ(full[full.size() - after.size() - 1], '\n') << "it starts at a line";
    EXPECT_NE(after.find(": line " + std::to_string(written - 1) + "\r\n"), std::string::npos);
    // Calls are counted, not cuts: the first one left the file as it was.
    EXPECT_EQ(Ctl().GetCutCalls(), 2);

    Process(written, "after the cut");
    const std::string appended = ReadWholeFile(log);
    EXPECT_EQ(appended.compare(0, after.size(), after), 0);
    const std::vector<std::string> lines = Lines(appended.substr(after.size()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("after the cut"), std::string::npos);
}

TEST_F(ErrorFileTest, UnwritableFileLosesOnlyTheLine)
{
    // The folder does not exist, so the file cannot be created. The report is still raised,
    // counted and kept as the last error.
    Ctl().SetErrorFile(temp_.File("no such folder\\errors.log").c_str());
    Ctl().SetRule(9, control::kRuleRaise);
    EXPECT_EQ(Process(9, "nowhere to go"), 1);
    EXPECT_EQ(Api().LastError(), 9);
    EXPECT_EQ(Ctl().GetReportCount(), 1);
    Api().CutErrorFileIfNeed();
}

// A file that another program holds without sharing: each line is lost, the debugger is told
// once with the path and the system's reason, and the first line written afterwards comes
// after a notice of how many were lost.
TEST_F(ErrorFileTest, LinesTheFileDidNotTakeAreNotedOnceAndCountedInTheNextLine)
{
    const std::string log = temp_.File("held.log");
    Ctl().SetErrorFile(log.c_str());
    testing_support::CapturedDebugOutput debugger;
    ASSERT_TRUE(debugger.Ready());
    {
        const platform::win32::FileHandle held(
            CreateFileA(log.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held) << GetLastError();
        for (const char* text : {"first lost", "second lost", "third lost"})
            Process(21, text);
        EXPECT_EQ(Ctl().GetReportCount(), 3) << "the reports stand";
    }
    const std::vector<std::string> notes = debugger.TextsStartingWith("faultlib32: ");
    ASSERT_EQ(notes.size(), 1u) << "one note for one file and cause";
    EXPECT_EQ(notes[0].rfind("faultlib32: cannot write the error file " + log + ": ", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find("(system error 32)"), std::string::npos) << "a sharing violation: " << notes[0];
    EXPECT_EQ(notes[0].back(), '\n');

    Process(22, "got through");
    Process(23, "and the next");
    const std::vector<std::string> lines = Lines(ReadWholeFile(log));
    ASSERT_EQ(lines.size(), 3u);
    const std::string thread = ThreadField(GetCurrentThreadId());
    const std::string notice = AfterTime(lines[0]);
    EXPECT_EQ(notice.rfind(thread + "faultlib32: 3 lines lost before this one: the error file " + log +
                               " could not be written: ",
                           0),
              0u)
        << notice;
    EXPECT_NE(notice.find("(system error 32)"), std::string::npos) << notice;
    EXPECT_EQ(AfterTime(lines[1]), thread + "code 22: got through");
    EXPECT_EQ(AfterTime(lines[2]), thread + "code 23: and the next") << "told once";
    EXPECT_EQ(debugger.TextsStartingWith("faultlib32: ").size(), 1u);
}

// A file another program holds for writing without sharing its reading takes lines but cannot
// be trimmed: the debugger and the file itself are told once, with the system's reason.
TEST_F(ErrorFileTest, AFileThatCannotBeTrimmedIsNotedOnce)
{
    const std::string log = temp_.File("untrimmable.log");
    Ctl().SetErrorFile(log.c_str());
    Ctl().SetErrorFileLimit(100);
    testing_support::CapturedDebugOutput debugger;
    ASSERT_TRUE(debugger.Ready());
    {
        const platform::win32::FileHandle held(CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held) << GetLastError();
        for (int i = 0; i < 5; ++i)
            Process(31, "a line of some forty bytes or so");
        Api().CutErrorFileIfNeed();
    }
    const std::vector<std::string> notes = debugger.TextsStartingWith("faultlib32: ");
    ASSERT_EQ(notes.size(), 1u) << "one note for one file and cause";
    const std::string note = "faultlib32: cannot trim the error file " + log + " to its limit of 100 bytes: ";
    EXPECT_EQ(notes[0].rfind(note, 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find("(system error 32)"), std::string::npos) << "a sharing violation: " << notes[0];

    const std::vector<std::string> lines = Lines(ReadWholeFile(log));
    ASSERT_GE(lines.size(), 6u) << "every line kept: the file could not be trimmed";
    std::size_t told = 0;
    for (const std::string& line : lines)
        told += AfterTime(line).find(note) != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 1u) << "the file says it once too";
}

std::string HostFolder()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string full(path, n);
    // The + 1 keeps the separator. Without any separator find_last_of gives npos, npos + 1 wraps
    // to 0, and the result is an empty string.
    return full.substr(0, full.find_last_of("\\/") + 1);
}

TEST_F(ErrorFileTest, DefaultFileIsBesideTheHostExecutable)
{
    const std::string log = HostFolder() + "faultlib32.log";
    // nullopt removes the variable, so the DLL picks its default file; the empty value from SetUp
    // would not test that.
    ASSERT_NO_FATAL_FAILURE(LoadWith(temp_.File("absent.ini"), std::nullopt));
    std::ostringstream marker;
    // Process id and tick count tell this line from those an earlier run may have left in the same
    // file, which is why the text is searched and not compared whole.
    marker << "default file of process " << GetCurrentProcessId() << " at tick " << GetTickCount();
    Process(77, marker.str());
    const std::string text = ReadWholeFile(log);
    EXPECT_NE(text.find("code 77: " + marker.str() + "\r\n"), std::string::npos) << log;
    DeleteFileA(log.c_str());
}

}  // namespace
}  // namespace faultlib::testing
