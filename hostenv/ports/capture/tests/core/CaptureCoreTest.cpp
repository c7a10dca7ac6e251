// The capture port driver's ports, answers and logs, without the DLL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostenv/ports/capture/core/CaptureCore.h"

using capture::CaptureCore;
using capture::PortState;
using capture::WriteOutcome;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Keeps what would go to the files: "open 2", "bytes 2 4142", "log 2 ...", "close 2".  A fault
// set for a step ("open", "bytes", "log") is that step's answer from then on.
struct RecordingFiles final : capture::FileSink {
    std::vector<std::string> Events;
    std::string OpenFault, BytesFault, LogFault;
    std::string PortOpened(int port, std::string& path) override
    {
        Events.push_back("open " + std::to_string(port));
        path = "bin" + std::to_string(port);
        return OpenFault;
    }
    void PortClosed(int port) override { Events.push_back("close " + std::to_string(port)); }
    std::string BytesCaptured(int port, const std::uint8_t* data, std::size_t length, std::string& path) override
    {
        Events.push_back("bytes " + std::to_string(port) + " " + capture::HexText(data, length));
        path = "bin" + std::to_string(port);
        return BytesFault;
    }
    std::string LineLogged(int port, const std::string& line, std::string& path) override
    {
        Events.push_back("log " + std::to_string(port) + " " + line);
        path = "log" + std::to_string(port);
        return LogFault;
    }
};

struct CoreFixture : ::testing::Test {
    // Files must stay declared before Core: members are built in this order, and Core is
    // constructed from Files.
    RecordingFiles Files;
    CaptureCore Core{Files};

    static const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }
};

}  // namespace

TEST_F(CoreFixture, AnOpenPortCapturesItsBytesAndLogsWhichFunctionSentThem)
{
    EXPECT_EQ(Core.Open("InitPrinter", 0x0302, 4800, false), 2) << "the handle is the port index";
    Core.SetCheck("SetCheckDSR", &PortState::CheckDSR, 2, 1);
    Core.SetCheck("SetCheckCTS", &PortState::CheckCTS, 2, 0);
    EXPECT_EQ(Core.Write("Print", 2, Bytes("AB"), 2), WriteOutcome::Captured);
    EXPECT_EQ(Core.Write("PrintEscapeSeq", 2, Bytes("\x1b@"), 2), WriteOutcome::Captured);
    Core.Close(2);
    EXPECT_THAT(Files.Events, ElementsAre("open 2", "log 2 InitPrinter(0x00000302, 4800) = 2",
                                          "log 2 SetCheckDSR(2, 1)", "log 2 SetCheckCTS(2, 0)",
                                          "bytes 2 41 42", "log 2 Print(2, 2) 41 42",
                                          "bytes 2 1B 40", "log 2 PrintEscapeSeq(2, 2) 1B 40", "log 2 Close(2)",
                                          "close 2"));
    EXPECT_EQ(Core.Port(2)->Bytes, "AB\x1b@");
    EXPECT_EQ(Core.Port(2)->Log.size(), 6u);
    EXPECT_FALSE(Core.Port(2)->Open);
}

TEST_F(CoreFixture, OpenAnswers)
{
    EXPECT_EQ(Core.Open("InitPrinter", 0, 9600, false), 0);
    // The low byte of 0x100 is 0, so this asks for the port that the line above opened.
    EXPECT_EQ(Core.Open("InitPrinter", 0x100, 9600, false), -1) << "port 0 is in use, whatever the sub-address";
    // Settings can be changed on a port that was never opened, which is how an open can be made to
    // fail.
    Core.Port(5)->Settings.OpenResult = -2;
    EXPECT_EQ(Core.Open("InitTwoWay", 5, 9600, true), -2);
    EXPECT_FALSE(Core.Port(5)->Open);
    Core.Port(5)->Settings.OpenResult = 0;
    EXPECT_EQ(Core.Open("InitTwoWay", 5, 9600, true), 5);
    EXPECT_TRUE(Core.Port(5)->TwoWay);
    EXPECT_THAT(Core.Port(0)->Log, ElementsAre("InitPrinter(0x00000000, 9600) = 0"))
        << "a refused open is not logged for the port that is open";
    // The log of all calls holds refused opens as well, in call order across the ports.
    EXPECT_THAT(Core.AllCalls(), ElementsAre("InitPrinter(0x00000000, 9600) = 0", "InitPrinter(0x00000100, 9600) = -1",
                                             "InitTwoWay(0x00000005, 9600) = -2", "InitTwoWay(0x00000005, 9600) = 5"));
}

TEST_F(CoreFixture, AReopenedPortStartsAfresh)
{
    Core.Open("InitPrinter", 1, 4800, false);
    Core.Write("Print", 1, Bytes("old"), 3);
    Core.Port(1)->Settings.Pending = 4;
    Core.Close(1);
    Core.Open("InitPrinter", 1, 4800, false);
    // The lines of the first open, its write and its close are gone; the log begins again with the
    // new open.
    EXPECT_THAT(Core.Port(1)->Log, ElementsAre("InitPrinter(0x00000001, 4800) = 1"));
    EXPECT_EQ(Core.Port(1)->Bytes, "");
    EXPECT_EQ(Core.Pending(1), 4) << "settings outlive the open";
}

TEST_F(CoreFixture, TheStateAPortReportsIsItsSettings)
{
    Core.Open("InitPrinter", 3, 4800, false);
    PortState& port = *Core.Port(3);
    EXPECT_EQ(Core.Ready(3), 1);
    EXPECT_EQ(Core.Pending(3), 0);
    EXPECT_EQ(Core.OutputStopped(3), 0);
    // The values go by position: the third is the pending count and the fourth the stopped state,
    // so reordering the fields would silently change this test. The -9 shows that a negative count
    // is answered as set.
    port.Settings = {0, 0, -9, 1, 0};
    EXPECT_EQ(Core.Ready(3), 0);
    EXPECT_EQ(Core.Pending(3), -9);
    EXPECT_EQ(Core.OutputStopped(3), 1);
    Core.ClearOutput(3);
    EXPECT_EQ(Core.Pending(3), 0);
    // Skips seven lines: the open, the three queries before the settings changed and the three
    // after. What remains shows that the clear and the query following it are logged too.
    EXPECT_THAT(std::vector<std::string>(port.Log.begin() + 7, port.Log.end()),
                ElementsAre("OutputBufferClear(3)", "OutputBufferCount(3) = 0"));
}

TEST_F(CoreFixture, WritesFailAsSetAndCaptureNothing)
{
    Core.Open("InitPrinter", 4, 4800, false);
    // Print and PrintEscapeSeq draw on the same count: A and B use up the two failures, so C is
    // captured.
    Core.Port(4)->Settings.WriteFailures = 2;
    EXPECT_EQ(Core.Write("Print", 4, Bytes("A"), 1), WriteOutcome::Failed);
    EXPECT_EQ(Core.Write("PrintEscapeSeq", 4, Bytes("B"), 1), WriteOutcome::Failed);
    EXPECT_EQ(Core.Write("Print", 4, Bytes("C"), 1), WriteOutcome::Captured);
    // A count of -1 does not run down, so the failures go on until the setting is changed.
    Core.Port(4)->Settings.WriteFailures = -1;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Core.Write("Print", 4, Bytes("D"), 1), WriteOutcome::Failed);
    EXPECT_EQ(Core.Port(4)->Bytes, "C");
    EXPECT_EQ(Core.Port(4)->Log[1], "Print(4, 1) FAILED 41");
}

// A file that cannot keep what the port is given fails the writes, from the write that meets it
// to the next open; the file and the reason are reported once per port and cause.
TEST_F(CoreFixture, AFileThatCannotKeepTheBytesFailsTheWritesAndIsReportedOnce)
{
    struct Row {
        const char* Step;
        std::string RecordingFiles::*Fault;
        int FailsFromWrite;  // the first write that fails, from 1
        const char* Path;
    };
    const Row rows[] = {
        {"bin file not made", &RecordingFiles::OpenFault, 1, "bin5"},
        {"bin file refuses a write", &RecordingFiles::BytesFault, 1, "bin5"},
        {"log file refuses a line", &RecordingFiles::LogFault, 1, "log5"},
    };
    for (const Row& row : rows) {
        RecordingFiles files;
        CaptureCore core{files};
        files.*row.Fault = "cannot do it: Access denied. (system error 5)";
        core.Open("InitPrinter", 5, 9600, false);
        std::string first, second;
        EXPECT_EQ(core.Write("Print", 5, Bytes("AB"), 2, &first), WriteOutcome::Failed) << row.Step;
        EXPECT_EQ(core.Write("Print", 5, Bytes("C"), 1, &second), WriteOutcome::Failed) << row.Step;
        EXPECT_EQ(first, "Capture port 5: write failed: cannot do it: Access denied. (system error 5)") << row.Step;
        EXPECT_EQ(second, std::string("Capture port 5: write failed: ") + row.Path +
                              " cannot keep the bytes (reported before)")
            << row.Step;
        EXPECT_EQ(core.Port(5)->Bytes, "") << row.Step << ": a failed write captures nothing, in memory neither";
        EXPECT_EQ(core.Port(5)->Log[1], "Print(5, 2) FAILED 41 42") << row.Step;

        core.Close(5);
        core.Open("InitPrinter", 5, 9600, false);
        std::string again;
        EXPECT_EQ(core.Write("Print", 5, Bytes("D"), 1, &again), WriteOutcome::Failed) << row.Step;
        EXPECT_EQ(again, second) << row.Step << ": the same cause on the same port is not reported in full again";
        EXPECT_EQ(core.Open("InitPrinter", 6, 9600, false), 6);
        EXPECT_EQ(core.Write("Print", 6, Bytes("E"), 1, &again), WriteOutcome::Failed) << row.Step;
        EXPECT_EQ(again, first.replace(first.find('5'), 1, "6")) << row.Step << ": another port, reported in full";

        files.*row.Fault = "";
        core.Close(5);
        core.Open("InitPrinter", 5, 9600, false);
        EXPECT_EQ(core.Write("Print", 5, Bytes("F"), 1), WriteOutcome::Captured) << row.Step << ": the next open tries again";
        EXPECT_EQ(core.Port(5)->Bytes, "F") << row.Step;
    }
}

TEST_F(CoreFixture, WhereTheMemoryStopsKeepingItSaysSo)
{
    Core.Open("InitPrinter", 2, 9600, false);
    const std::vector<std::uint8_t> block(capture::kMaxMemoryBytes - 1, 0x41);
    EXPECT_EQ(Core.Write("Print", 2, block.data(), static_cast<std::int32_t>(block.size())), WriteOutcome::Captured);
    EXPECT_EQ(Core.Write("Print", 2, Bytes("BC"), 2), WriteOutcome::Captured) << "the file takes it all";
    EXPECT_EQ(Core.Write("Print", 2, Bytes("D"), 1), WriteOutcome::Captured);
    EXPECT_EQ(Core.Port(2)->Bytes.size(), capture::kMaxMemoryBytes);
    EXPECT_EQ(Core.Port(2)->Bytes.back(), 'B');
    const std::vector<std::string>& log = Core.Port(2)->Log;
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(capture::kMemoryFullLine)), 1) << "said once";
    EXPECT_EQ(Files.Events.back(), "log 2 Print(2, 1) 44");

    for (std::size_t i = log.size(); i < capture::kMaxLogLines + 10; ++i)
        Core.Ready(2);
    EXPECT_EQ(log.size(), capture::kMaxLogLines);
    EXPECT_EQ(log.back(), capture::kLogFullLine);
    EXPECT_EQ(Core.AllCalls().back(), capture::kLogFullLine);
    EXPECT_EQ(Files.Events.back(), "log 2 ReadyForOutput(2) = 1") << "the file keeps every line";
}

TEST_F(CoreFixture, CallsOnHandlesOfNoOpenPortAreRefusedAndLoggedAmongAllCalls)
{
    struct Row {
        std::int32_t Handle;
        const char* Why;
    };
    // The three handles cover different cases: below the range, within it but closed, and above
    // the last port index, 255.
    for (const Row row : {Row{-3, "negative"}, Row{7, "never opened"}, Row{300, "no such port"}}) {
        EXPECT_EQ(Core.Write("Print", row.Handle, Bytes("A"), 1), WriteOutcome::Refused) << row.Why;
        EXPECT_EQ(Core.Ready(row.Handle), 0) << row.Why;
        EXPECT_EQ(Core.Pending(row.Handle), 0) << row.Why;
        std::string text;
        EXPECT_FALSE(Core.HandleString(row.Handle, 255, text)) << row.Why;
        Core.Close(row.Handle);
        // A handle without an open port still leaves its line in the log of all calls, which makes
        // a host's stray call visible.
        EXPECT_EQ(Core.AllCalls().back(), "Close(" + std::to_string(row.Handle) + ")") << row.Why;
    }
    // Refused calls reach no file, not even as log lines; this must be checked before the open
    // below adds events.
    EXPECT_THAT(Files.Events, IsEmpty());
    Core.Open("InitPrinter", 1, 4800, false);
    // A negative length is refused even with a valid buffer, and a null buffer is refused only
    // when there are bytes to read from it.
    EXPECT_EQ(Core.Write("Print", 1, Bytes("A"), -1), WriteOutcome::Refused);
    EXPECT_EQ(Core.Write("Print", 1, nullptr, 1), WriteOutcome::Refused);
    EXPECT_EQ(Core.Write("Print", 1, nullptr, 0), WriteOutcome::Captured) << "nothing to write is a write";
}

TEST_F(CoreFixture, TheHandleStringDescribesThePortWithinItsMaximum)
{
    Core.Open("InitTwoWay", 6, 19200, true);
    // The value 2 shows that a check counts as on when it is nonzero, not just when it is 1.
    Core.SetCheck("SetCheckDSR", &PortState::CheckDSR, 6, 2);
    std::string text;
    ASSERT_TRUE(Core.HandleString(6, 255, text));
    EXPECT_EQ(text, "capture port 6, 19200 bit/s, DSR on, CTS off, two-way");
    // The first 12 characters of the description are exactly "capture port". A maximum of 0 still
    // succeeds with an empty text, whereas a negative one fails.
    ASSERT_TRUE(Core.HandleString(6, 12, text));
    EXPECT_EQ(text, "capture port");
    ASSERT_TRUE(Core.HandleString(6, 0, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(Core.HandleString(6, -1, text));
}

TEST_F(CoreFixture, ResetForgetsSettingsAndCapturesButKeepsPortsOpen)
{
    Core.Open("InitPrinter", 2, 4800, false);
    Core.Write("Print", 2, Bytes("A"), 1);
    Core.Port(2)->Settings.Ready = 0;
    // Port 9 is never opened before the reset, so its setting shows that closed ports are reset
    // too.
    Core.Port(9)->Settings.OpenResult = -3;
    Core.Reset();
    EXPECT_TRUE(Core.Port(2)->Open);
    EXPECT_EQ(Core.Port(2)->Bytes, "");
    // This has to come before Ready and Open below, because those calls add lines to the log
    // again.
    EXPECT_THAT(Core.AllCalls(), IsEmpty());
    EXPECT_EQ(Core.Ready(2), 1);
    // The handle 9 instead of -3 proves that the open result was cleared.
    EXPECT_EQ(Core.Open("InitPrinter", 9, 4800, false), 9);
}

TEST(HexText, ShowsAtMostTheLimitAndCountsTheRest)
{
    const std::uint8_t bytes[] = {0x00, 0x1B, 0xFF, 0x41};
    EXPECT_EQ(capture::HexText(bytes, 4), "00 1B FF 41");
    // The limit counts bytes, not characters: two of the four are shown, and the number in
    // brackets is the whole length, not the remainder.
    EXPECT_EQ(capture::HexText(bytes, 4, 2), "00 1B ... (4 bytes)");
    EXPECT_EQ(capture::HexText(bytes, 0), "");
}
