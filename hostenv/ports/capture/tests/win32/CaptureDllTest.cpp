// capture.dll and capturenoesc.dll as a driver and a test host use them: loaded by name, their
// port-driver functions and control exports resolved with GetProcAddress.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "abi/faultlib32.h"
#include "abi/portdriver.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "hostenv/ports/capture/CaptureControl.h"
#include "hostenv/ports/common/tests/win32/InputCollector.h"
#include "tests/support/ErrorReportHistory.h"
#include "tests/support/TestThread.h"

namespace control = capture::control;

namespace {

using faultlib::LastErrorFn;
using portdriver::CountFn;
using portdriver::HandleFn;
using portdriver::HandleStringFn;
using portdriver::OpenFn;
using portdriver::QueryFn;
using portdriver::SetInputCallBackFn;
using portdriver::WriteFn;

using hostenv::win32::ResolveExport;

// Binary mode keeps the \r\n pairs that the log comparison expects. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps test runs that overlap apart. Every test of a run asks for the same folder,
// so the failure of CreateDirectoryA when it already exists is ignored. GetTempPathA ends its path
// with a backslash, so none is added.
std::string TempFolder()
{
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    const std::string folder = std::string(base) + "capture_dll_tests_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

struct CaptureFixture : ::testing::Test {
    HMODULE Faultlib = nullptr;
    HMODULE Port = nullptr;
    std::string Folder;

    void Load(const char* name)
    {
        Faultlib = LoadLibraryA("faultlib32.dll");
        ASSERT_NE(Faultlib, nullptr);
        ResolveExport<faultlib::control::ResetFn>(Faultlib, faultlib::control::kReset)();
        ResolveExport<faultlib::control::SetErrorFileFn>(Faultlib, faultlib::control::kSetErrorFile)("");
        Port = LoadLibraryA(name);
        ASSERT_NE(Port, nullptr) << name << " error " << GetLastError();
        ResolveExport<control::ResetFn>(Port, control::kReset)();
        Folder = TempFolder();
        ResolveExport<control::SetFolderFn>(Port, control::kSetFolder)(Folder.c_str());
    }
    void SetUp() override { Load("capture.dll"); }
    void TearDown() override
    {
        if (Port != nullptr)
            FreeLibrary(Port);
        if (Faultlib != nullptr)
            FreeLibrary(Faultlib);
    }
    template <class Fn>
    Fn F(const char* name)
    {
        Fn fn = ResolveExport<Fn>(Port, name);
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    std::vector<std::string> Log(std::int32_t port)
    {
        std::vector<std::string> lines;
        const std::int32_t count = F<control::GetLogCountFn>(control::kGetLogCount)(port);
        char line[512];
        for (std::int32_t i = 0; i < count; ++i)
            if (F<control::GetLogLineFn>(control::kGetLogLine)(port, i, line, sizeof line))
                lines.push_back(line);
        return lines;
    }
    std::string Captured(std::int32_t port)
    {
        std::string bytes(4096, '\0');
        const std::int32_t n =
            F<control::GetBytesFn>(control::kGetBytes)(port, reinterpret_cast<std::uint8_t*>(&bytes[0]), 4096);
        bytes.resize(static_cast<std::size_t>(n));
        return bytes;
    }
    std::string FilePath(std::int32_t port)
    {
        char path[MAX_PATH] = {};
        F<control::GetFilePathFn>(control::kGetFilePath)(port, path, sizeof path);
        return path;
    }
    static const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }
};

// Passed as the callback's user data, so a test keeps it alive until the port is closed.
struct Received {
    std::vector<std::uint8_t> Bytes;
    std::vector<DWORD> Threads;
    void* UserData = nullptr;
};

// Runs on the thread that delivers the input, so the id stored beside each byte shows whether that
// was the test's own thread.
void SP_STDCALL ReceiveInput(void* userData, std::uint32_t byte)
{
    auto* received = static_cast<Received*>(userData);
    received->Bytes.push_back(static_cast<std::uint8_t>(byte));
    received->Threads.push_back(GetCurrentThreadId());
}

}  // namespace

TEST_F(CaptureFixture, EveryPortDriverFunctionIsExported)
{
    const char* names[] = {"InitPrinter",  "InitTwoWay",      "ReadyForOutput",       "OutputBufferCount",
                           "OutputTimeoutHappened", "OutputBufferClear", "Print",       "PrintEscapeSeq",
                           "Close",        "GetHandleString", "SetCheckDSR",          "SetCheckCTS",
                           "SetInputCallBack", "StartInputTimeout", "SetDTR",          "SetRTS",
                           "OutputBlock",  "InputTimeoutHappened", "NoIRQInputOneByte", "OutputRestart",
                           "ChangeComProps", "GetHandleInfo"};
    for (const char* name : names)
        EXPECT_NE(GetProcAddress(Port, name), nullptr) << name;
    // MAKEINTRESOURCEA(100) looks the function up by ordinal, so this ties CaptureReset to ordinal
    // 100.
    EXPECT_EQ(GetProcAddress(Port, "CaptureReset"), GetProcAddress(Port, MAKEINTRESOURCEA(100)));
}

TEST_F(CaptureFixture, BytesGoToTheCaptureFileAndTheLogNamesTheirFunction)
{
    // The port is the low byte of the argument: 0x0103 opens port 3, while the log keeps the whole
    // value.
    const std::int32_t h = F<OpenFn>("InitPrinter")(0x0103, 9600);
    ASSERT_EQ(h, 3);
    F<WriteFn>("Print")(h, Bytes("Hi\r\n"), 4);
    // The literal is split after \x1b because the d that follows is a hex digit and would be read
    // as part of the escape.
    F<WriteFn>("PrintEscapeSeq")(h, Bytes("\x1b" "d\x02"), 3);
    EXPECT_EQ(Captured(3), "Hi\r\n\x1b" "d\x02");
    const std::string path = FilePath(3);
    EXPECT_EQ(path, Folder + "\\capture-port3.bin");
    F<HandleFn>("Close")(h);

    EXPECT_EQ(ReadFile(path), "Hi\r\n\x1b" "d\x02");
    // Drops the four characters of ".bin" to get the log file beside the capture file.
    const std::string log = ReadFile(path.substr(0, path.size() - 4) + ".log");
    EXPECT_EQ(log,
              "InitPrinter(0x00000103, 9600) = 3\r\n"
              "Print(3, 4) 48 69 0D 0A\r\n"
              "PrintEscapeSeq(3, 3) 1B 64 02\r\n"
              "Close(3)\r\n");
    EXPECT_EQ(Log(3).size(), 4u);
}

TEST_F(CaptureFixture, TheStateIsSetThroughTheControlExports)
{
    const std::int32_t h = F<OpenFn>("InitPrinter")(1, 4800);
    // The state is changed after the open, so this also shows that a port already open answers
    // with the new values.
    F<control::SetReadyFn>(control::kSetReady)(1, 0);
    F<control::SetPendingFn>(control::kSetPending)(1, 12);
    F<control::SetOutputStoppedFn>(control::kSetOutputStopped)(1, 1);
    EXPECT_EQ(F<QueryFn>("ReadyForOutput")(h), 0);
    EXPECT_EQ(F<CountFn>("OutputBufferCount")(h), 12);
    EXPECT_EQ(F<QueryFn>("OutputTimeoutHappened")(h), 1);
    F<HandleFn>("OutputBufferClear")(h);
    EXPECT_EQ(F<CountFn>("OutputBufferCount")(h), 0);

    std::uint8_t buffer[256] = {};
    // The text comes back with its length in byte 0 and the characters from byte 1, so a limit of
    // 255 needs a buffer of 256.
    ASSERT_EQ(F<HandleStringFn>("GetHandleString")(h, buffer, 255), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]), "capture port 1, 4800 bit/s, DSR off, CTS off");
    F<HandleFn>("Close")(h);
    EXPECT_EQ(F<control::IsOpenFn>(control::kIsOpen)(1), 0);
}

TEST_F(CaptureFixture, OpenResultsAndAPortInUse)
{
    F<control::SetOpenResultFn>(control::kSetOpenResult)(4, -2);
    EXPECT_EQ(F<OpenFn>("InitPrinter")(4, 4800), -2);
    F<control::SetOpenResultFn>(control::kSetOpenResult)(4, 0);
    EXPECT_EQ(F<OpenFn>("InitPrinter")(4, 4800), 4);
    EXPECT_EQ(F<OpenFn>("InitTwoWay")(4, 4800), -1);
    F<HandleFn>("Close")(-1);
    F<HandleFn>("Close")(4);
    const std::vector<std::string> all = Log(control::kAllPorts);
    // The five lines are three opens, two of which were refused, and two closes; Close(-1) is
    // therefore at index 3.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[3], "Close(-1)") << "a negative handle is accepted and logged";
}

TEST_F(CaptureFixture, AFailedWriteIsReportedAs3658OnTheCallingThread)
{
    const auto lastError = ResolveExport<LastErrorFn>(Faultlib, "LastError");
    const std::int32_t h = F<OpenFn>("InitPrinter")(0, 4800);
    F<control::SetWriteFailuresFn>(control::kSetWriteFailures)(0, 1);
    ResolveExport<faultlib::VoidFn>(Faultlib, "EnterProtocolStack")();
    ResolveExport<faultlib::VoidFn>(Faultlib, "LeaveProtocolStack")();
    F<WriteFn>("Print")(h, Bytes("A"), 1);
    EXPECT_EQ(lastError(), portdriver::kWriteFailedCode);
    const std::optional<testing_support::ErrorReport> report = testing_support::ReadErrorReport(
        ResolveExport<faultlib::control::GetReportFn>(Faultlib, faultlib::control::kGetReport), 0);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Code, portdriver::kWriteFailedCode);
    EXPECT_EQ(report->Text, "Capture port 0: write failed");

    ResolveExport<faultlib::VoidFn>(Faultlib, "EnterProtocolStack")();
    ResolveExport<faultlib::VoidFn>(Faultlib, "LeaveProtocolStack")();
    F<WriteFn>("Print")(h, Bytes("B"), 1);
    EXPECT_EQ(lastError(), 0) << "one failure was asked for";
    EXPECT_EQ(Captured(0), "B");
    F<HandleFn>("Close")(h);
}

TEST_F(CaptureFixture, ACaptureFileThatCannotBeMadeFailsTheWritesAndIsReportedWithItsPathAndReason)
{
    const auto lastError = ResolveExport<LastErrorFn>(Faultlib, "LastError");
    const auto getReport = ResolveExport<faultlib::control::GetReportFn>(Faultlib, faultlib::control::kGetReport);
    const std::string missing = Folder + "\\no such folder";
    F<control::SetFolderFn>(control::kSetFolder)(missing.c_str());
    const std::int32_t h = F<OpenFn>("InitPrinter")(1, 4800);
    ASSERT_EQ(h, 1) << "the port opens: its writes say what went wrong";
    for (const char* bytes : {"A", "B"}) {
        ResolveExport<faultlib::VoidFn>(Faultlib, "EnterProtocolStack")();
        F<WriteFn>("Print")(h, Bytes(bytes), 1);
        EXPECT_EQ(lastError(), portdriver::kWriteFailedCode) << bytes;
        ResolveExport<faultlib::VoidFn>(Faultlib, "LeaveProtocolStack")();
    }
    const std::optional<testing_support::ErrorReport> first = testing_support::ReadErrorReport(getReport, 1);
    const std::optional<testing_support::ErrorReport> second = testing_support::ReadErrorReport(getReport, 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Code, portdriver::kWriteFailedCode);
    EXPECT_THAT(first->Text, ::testing::StartsWith("Capture port 1: write failed: cannot create " + missing +
                                                   "\\capture-port1.bin: "));
    EXPECT_THAT(first->Text, ::testing::HasSubstr("(system error 3)")) << "the path was not found";
    EXPECT_EQ(second->Text, "Capture port 1: write failed: " + missing +
                                "\\capture-port1.bin cannot keep the bytes (reported before)");
    EXPECT_EQ(Captured(1), "");
    F<HandleFn>("Close")(h);
}

TEST_F(CaptureFixture, InputReachesTheCallbackFromAThreadOfTheDriver)
{
    Received received;
    const std::int32_t h = F<OpenFn>("InitTwoWay")(2, 4800);
    F<SetInputCallBackFn>("SetInputCallBack")(h, ReceiveInput, &received);
    // The zero byte at the front shows that input goes by its count and does not end at a zero.
    const std::uint8_t input[] = {0x00, 0x41, 0xFF};
    EXPECT_EQ(F<control::SendInputFn>(control::kSendInput)(2, input, 3), 3);
    EXPECT_EQ(received.Bytes, std::vector<std::uint8_t>(input, input + 3));
    for (const DWORD thread : received.Threads)
        EXPECT_NE(thread, GetCurrentThreadId());

    F<HandleFn>("Close")(h);
    EXPECT_EQ(F<control::SendInputFn>(control::kSendInput)(2, input, 3), 0) << "no input after Close";
    // The count is still that of the first send, so the callback was not called again after Close.
    EXPECT_EQ(received.Bytes.size(), 3u);
}

// A callback that raises loses that byte and gets no more input until the host sets it again;
// each raise is logged; Close works.
TEST_F(CaptureFixture, ACallbackThatRaisesIsDroppedAndTheRaiseIsLogged)
{
    using portdriver::testing::CallbackFault;
    using portdriver::testing::InputCollector;
    InputCollector collector;
    collector.FailOn('X', CallbackFault::RaiseException);
    collector.FailOn('Y', CallbackFault::AccessViolation);
    const std::int32_t h = F<OpenFn>("InitTwoWay")(2, 4800);
    const auto send = F<control::SendInputFn>(control::kSendInput);
    F<SetInputCallBackFn>("SetInputCallBack")(h, &InputCollector::Receive, &collector);
    const std::uint8_t input[] = {'a', 'X', 'b'};
    EXPECT_EQ(send(2, input, 3), 2) << "nothing after the raise";
    EXPECT_EQ(send(2, input, 1), 0) << "the raising callback is dropped";
    F<SetInputCallBackFn>("SetInputCallBack")(h, &InputCollector::Receive, &collector);
    const std::uint8_t more[] = {'Y', 'c'};
    EXPECT_EQ(send(2, more, 2), 1);
    F<SetInputCallBackFn>("SetInputCallBack")(h, &InputCollector::Receive, &collector);
    EXPECT_EQ(send(2, more + 1, 1), 1) << "input goes on once set again";
    EXPECT_EQ(collector.Received(), (std::vector<std::uint8_t>{'a', 'X', 'Y', 'c'}));
    std::vector<std::string> raised;
    for (const std::string& line : Log(2))
        if (line.rfind("InputCallback(", 0) == 0)
            raised.push_back(line.substr(0, line.find(" at ")));
    EXPECT_EQ(raised, (std::vector<std::string>{"InputCallback(2, 0x58) raised 0xE0C0FFEE",
                                                "InputCallback(2, 0x59) raised 0xC0000005"}));
    F<HandleFn>("Close")(h);  // returns: no delivery is left counted as under way
    EXPECT_FALSE(F<control::IsOpenFn>(control::kIsOpen)(2));
}

// A callback that ends the delivering thread: Close returns and the port opens again.
TEST_F(CaptureFixture, ACallbackThatEndsItsThreadStrandsNothing)
{
    using portdriver::testing::CallbackFault;
    using portdriver::testing::InputCollector;
    InputCollector collector;
    collector.FailOn('Z', CallbackFault::EndThread);
    const std::int32_t h = F<OpenFn>("InitTwoWay")(2, 4800);
    F<SetInputCallBackFn>("SetInputCallBack")(h, &InputCollector::Receive, &collector);
    const std::uint8_t input[] = {'Z', 'a'};
    F<control::SendInputFn>(control::kSendInput)(2, input, 2);
    const HandleFn close = F<HandleFn>("Close");
    testing_support::TestThread closing([close, h] { close(h); });
    ASSERT_TRUE(closing.JoinWithin(10000)) << "Close waited for a delivery whose thread ended";
    EXPECT_FALSE(F<control::IsOpenFn>(control::kIsOpen)(2));
    EXPECT_GE(F<OpenFn>("InitTwoWay")(2, 4800), 0);
    close(2);
}

TEST_F(CaptureFixture, ACloseFromInsideTheCallbackEndsTheDelivery)
{
    portdriver::testing::InputCollector collector;
    const HandleFn close = F<HandleFn>("Close");
    const std::int32_t h = F<OpenFn>("InitTwoWay")(2, 4800);
    collector.OnFirst([close, h] { close(h); });
    F<SetInputCallBackFn>("SetInputCallBack")(h, &portdriver::testing::InputCollector::Receive, &collector);
    const std::uint8_t input[] = {'a', 'b', 'c'};
    EXPECT_EQ(F<control::SendInputFn>(control::kSendInput)(2, input, 3), 1) << "the Close in the callback returned";
    EXPECT_EQ(collector.Received(), std::vector<std::uint8_t>{'a'});
    EXPECT_FALSE(F<control::IsOpenFn>(control::kIsOpen)(2));
}

// Differs from the test before in the open call: with InitPrinter the callback is set as well, yet
// the send answers 0.
TEST_F(CaptureFixture, APortOpenedOneWayDeliversNoInput)
{
    Received received;
    const std::int32_t h = F<OpenFn>("InitPrinter")(2, 4800);
    F<SetInputCallBackFn>("SetInputCallBack")(h, ReceiveInput, &received);
    const std::uint8_t input[] = {0x41};
    EXPECT_EQ(F<control::SendInputFn>(control::kSendInput)(2, input, 1), 0);
    F<HandleFn>("Close")(h);
}

TEST_F(CaptureFixture, BadArgumentsAreAnsweredWithoutHarm)
{
    EXPECT_EQ(F<control::GetBytesFn>(control::kGetBytes)(999, nullptr, 10), 0);
    EXPECT_EQ(F<control::GetLogLineFn>(control::kGetLogLine)(0, 0, nullptr, 10), 0);
    EXPECT_EQ(F<control::SendInputFn>(control::kSendInput)(0, nullptr, 5), 0);
    EXPECT_EQ(F<HandleStringFn>("GetHandleString")(0, nullptr, 255), 0);
    // No port has index -7; the call only has to return.
    F<control::SetReadyFn>(control::kSetReady)(-7, 0);
    const std::int32_t h = F<OpenFn>("InitPrinter")(0, 4800);
    F<WriteFn>("Print")(h, nullptr, 5);
    F<WriteFn>("Print")(h, Bytes("A"), -1);
    // Neither the null pointer with length 5 nor the length of -1 left a byte in the capture.
    EXPECT_EQ(Captured(0), "");
    F<HandleFn>("Close")(h);
}

// Replaces SetUp, so capture.dll is not loaded; the helpers and TearDown work on whichever DLL
// Port holds.
struct NoEscapeFixture : CaptureFixture {
    void SetUp() override { Load("capturenoesc.dll"); }
};

TEST_F(NoEscapeFixture, TheVariantHasNoPrintEscapeSeqAndFilesOfItsOwnName)
{
    EXPECT_EQ(GetProcAddress(Port, "PrintEscapeSeq"), nullptr);
    EXPECT_NE(GetProcAddress(Port, "Print"), nullptr);
    const std::int32_t h = F<OpenFn>("InitPrinter")(0, 4800);
    // The file name starts with the name of the DLL, so the two variants can share a folder
    // without mixing their captures.
    EXPECT_EQ(FilePath(0), Folder + "\\capturenoesc-port0.bin");
    F<HandleFn>("Close")(h);
}
