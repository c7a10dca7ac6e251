// Opening and closing NETPORT.DLL's ports: what each failed open answers and within what
// time, netport.ini's bad lines, ports in use, the handle string, and the drain at Close.
// Windows tests only.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "abi/PString.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "platform/SehGuard.h"
#include "hostenv/ports/net/tests/win32/NetFixture.h"

namespace netport::testing {
namespace {

using OpenCloseTest = NetTest;

// Opens and closes port 0, and once port 1, through the driver's exports and compares return
// codes, report texts and timing with what a host may rely on. Most tests write netport.ini first,
// open, and let the far end accept, refuse, stall or reset. A handle the test closes itself is
// passed to Closed, so that the fixture does not close it again. The later tests fill the
// connection with 512 KiB that nobody reads, so that Close has output left to wait for or to drop.
TEST_F(OpenCloseTest, EachFailedOpenAnswersItsCodeWithinItsTimeOutAndSaysWhy)
{
    struct Row {
        const char* Name;
        std::function<std::string()> Address;  // the address of port 0 ("" for a file without port 0)
        std::int32_t Expected;
        const char* Notice;  // a part of the notice (code 3701)
    };
    const Row rows[] = {
        {"no entry for the port", [] { return std::string(); }, -3, "netport: port 0: no [port 0] with an address in "},
        {"nothing listens", [] { return "127.0.0.1:" + std::to_string(Far().ClosedPort()); }, -7,
         "): cannot connect: connection refused (system error 10061)"},
        {"a name that cannot resolve", [] { return std::string("no-such-host.invalid:9100"); }, -6,
         "net port 0 (no-such-host.invalid:9100): cannot connect: name not resolved ("},
        {"no answer", [] { return "127.0.0.1:" + std::to_string(Far().ListenFull()); }, -8,
         "): cannot connect: no answer within 1000 ms"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string address = row.Address();
        // An empty address writes a file with port 1 only, so port 0 has no entry although the
        // file exists and can be read.
        WritePortFile(address.empty() ? "[port 1]\naddress = 127.0.0.1:9\n"
                                      : "[port 0]\naddress = " + address + "\nconnect timeout = 1000\n");
        // Both ways of opening must give the same code and the same notice for one cause, so each
        // row is tried one-way and two-way.
        for (const bool twoWay : {false, true}) {
            const DWORD start = GetTickCount();
            EXPECT_EQ(Open(twoWay), row.Expected);
            const DWORD took = GetTickCount() - start;
            // The bound is 1000 + 2000 = 3000 ms: the connect time-out plus room for name lookup
            // and a slow machine.
            EXPECT_LE(took, static_cast<DWORD>(kConnectTimeoutMs + 2000)) << "the open took " << took << " ms";
            std::int32_t code = 0;
            std::string text;
            ASSERT_TRUE(LatestReport(code, text));
            EXPECT_EQ(code, kNoticeCode);
            EXPECT_NE(text.find(row.Notice), std::string::npos) << text;
        }
    }
    // Eight opens of port 0 have failed by now, four rows by two modes. Had one of them kept the
    // index, this open would answer -1 for a port in use.
    Listening();
    EXPECT_GE(Open(), 0) << "none of them left the port taken";
}

// The second argument opens the port afresh, with the far end taking the connection, for the times
// the shared check needs a new handle.
TEST_F(OpenCloseTest, HostFaultsInAPrintStrandNothing)
{
    Listening();
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    ExpectHostFaultsStrandNothing(handle, [this] { return OpenAccepted(); });
}

// A notice that the error library raises out of reaches the caller, and the port index is
// free again: the next open answers for the port, not "in use".
TEST_F(OpenCloseTest, ARaisedNoticeLeavesThePortFree)
{
    // Port 0 has no entry here, so Open is bound to make the notice that the raise is tied to.
    WritePortFile("[port 1]\naddress = 127.0.0.1:9\n");
    Faultlib().RaiseIn("ProcessErrorRec", kNoticeCode, faultlib::control::kRaiseOnEntry, 1);
    platform::SehRecord fault{};
    const bool returned = platform::SehGuarded([this] { Open(); }, &fault);
    // The raise is disarmed before the second Open, which makes the same notice and has to return
    // normally this time.
    Faultlib().RaiseIn(nullptr, 0, 0, 0);
    // SehGuarded answers false when the call was left by an exception, which shows that the driver
    // let the fault through to its caller.
    EXPECT_FALSE(returned);
    EXPECT_EQ(fault.Code, faultlib::control::kFaultlibRaiseCode);
    EXPECT_EQ(Open(), -3);
}

TEST_F(OpenCloseTest, AMissingFileIsNamed)
{
    // Replaces the path SetUp put in the environment. It needs no restoring, since the next test's
    // SetUp sets the variable again.
    SetEnvironmentVariableA("NETPORT_FILE", (Folder() + "\\absent.ini").c_str());
    EXPECT_EQ(Open(), -3);
    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LatestReport(code, text));
    EXPECT_EQ(text, "netport: port 0: " + Folder() + "\\absent.ini does not exist");
}

TEST_F(OpenCloseTest, AnOpenPortAnswersInUseUntilClosedAndItsHandleDiesWithIt)
{
    Listening();
    const std::int32_t first = OpenAccepted();
    ASSERT_GE(first, 0);
    EXPECT_EQ(Api().InitPrinter(0, 9600), -1);
    // 0x1200 has the low byte 0 and so names port 0, which is open: the answer is -1. Taken whole,
    // the word would be 4608, a port the file does not have.
    EXPECT_EQ(Api().InitTwoWay(0x1200, 9600), -1) << "only the low byte of the port word is the index";
    ExpectWorks(first);

    Api().Close(first);
    Closed(first);
    const std::int32_t second = OpenAccepted(true);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first) << "a closed port's handle must not name the port opened after it";
    Api().Close(first);  // stale: does nothing
    // Handles the driver did not give out. second + 256 has the same low byte as the open handle
    // and differs only above it, so a check of the low byte alone would close the wrong port.
    for (const std::int32_t other : {-1, -2, -0x7FFFFFFF - 1, second + 256, 0x7FFFFFFF})
        Api().Close(other);
    ExpectWorks(second);
}

TEST_F(OpenCloseTest, EachLineOfNetportIniThatCannotBeReadIsReportedOncePerVersionOfTheFile)
{
    const int port = Far().Listen();
    const std::string file = "# printers\n"
                             "[port 0]\n"
                             "address = 127.0.0.1:" + std::to_string(port) + "\n"
                             "adress = 127.0.0.1:1\n"               // 4
                             "write timeout = soon\n"                // 5
                             "[port 300]\n"                          // 6
                             "address = 10.0.0.1:9100\n";            // 7: no section
    WritePortFile(file);
    std::int32_t handle = Open();
    ASSERT_GE(handle, 0) << "the good lines count";
    ASSERT_TRUE(Far().Accept(kPatienceMs));
    const std::vector<std::string> reports = Reports(kNoticeCode);
    const std::string prefix = "netport: line ";
    const std::string of = " of " + PortFile() + ": ";
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0], prefix + "4" + of + "unknown key 'adress' (address, connect timeout, write timeout, protocol, status)");
    EXPECT_EQ(reports[1], prefix + "5" + of + "write timeout 'soon' is no number of milliseconds from 1 to 600000");
    EXPECT_EQ(reports[2].rfind(prefix + "6" + of + "'[port 300]' is no section of this file", 0), 0u) << reports[2];
    EXPECT_EQ(reports[3], prefix + "7" + of + "address outside a section: put it under [port N]");

    Api().Close(handle);
    Closed(handle);
    handle = Open();
    ASSERT_GE(handle, 0);
    EXPECT_EQ(Reports(kNoticeCode).size(), 4u) << "the same file is not reported again";
    Api().Close(handle);
    Closed(handle);

    WritePortFile(file + "connect timeout = 0\n");
    handle = Open();
    ASSERT_GE(handle, 0);
    EXPECT_EQ(Reports(kNoticeCode).size(), 4u + 5u) << "a changed file is read and reported again";
}

TEST_F(OpenCloseTest, HandleStringNamesTheAddressAndTheStateCutToMaximum)
{
    const int port = Far().Listen();
    // Both ports lead to the same listener. Port 0 gives a name and port 1 a numeric address,
    // because the handle string shows the resolved address in brackets only for a name.
    WritePortFile("[port 0]\naddress = localhost:" + std::to_string(port) + "\n[port 1]\naddress = 127.0.0.1:" +
                  std::to_string(port) + "\n");
    const std::int32_t named = Open();
    ASSERT_GE(named, 0);
    ASSERT_TRUE(Far().Accept(kPatienceMs));
    const std::string full = "localhost:" + std::to_string(port) + " (127.0.0.1:" + std::to_string(port) +
                             ") connected, one-way";
    struct Row {
        std::int32_t Maximum;
        std::string Expected;
    };
    // A maximum above the string's length, or equal to it, leaves the string whole; 5 cuts it to
    // "local"; zero and negative values give an empty string, yet the call still answers 1.
    const Row rows[] = {
        {255, full}, {1000, full}, {static_cast<std::int32_t>(full.size()), full},
        {5, full.substr(0, 5)}, {0, ""}, {-1, ""}, {-0x7FFFFFFF - 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Maximum);
        std::uint8_t text[kPStringBufferSize];
        // The fill value makes stray writes visible. For a maximum of 5 the length byte and the
        // text take bytes 0 to 5, so byte 6 must still hold 0xCC.
        std::memset(text, 0xCC, sizeof(text));
        ASSERT_EQ(Api().GetHandleString(named, text, row.Maximum), 1);
        EXPECT_EQ(LoadPString(text), row.Expected);
        EXPECT_EQ(text[1 + text[0]], 0xCC) << "written past the string";
    }
    const std::int32_t numeric = Open(true, 1);
    ASSERT_GE(numeric, 0);
    EXPECT_EQ(HandleString(numeric), "127.0.0.1:" + std::to_string(port) + " connected, two-way");

    std::uint8_t text[kPStringBufferSize];
    std::memset(text, 0xCC, sizeof(text));
    // A handle that differs only above the low byte, and a negative one, must answer 0 and leave
    // the buffer alone, so byte 0 keeps its fill.
    EXPECT_EQ(Api().GetHandleString(named + 256, text, 255), 0);
    EXPECT_EQ(Api().GetHandleString(-1, text, 255), 0);
    EXPECT_EQ(text[0], 0xCC) << "an unknown handle wrote the buffer";
    EXPECT_EQ(Api().GetHandleString(named, nullptr, 255), 0);
}

TEST_F(OpenCloseTest, FunctionsWithoutAJobOnANetworkLeaveThePortWorking)
{
    Listening();
    const std::int32_t handle = OpenAccepted(true);
    ASSERT_GE(handle, 0);
    // The open handle, a negative one and one that shares only the low byte of the open handle
    // must all be taken without effect.
    for (const std::int32_t target : {handle, -1, handle + 256}) {
        SCOPED_TRACE(target);
        Api().SetCheckDSR(target, 1);
        // The parameter is a Bool8 in a 32-bit slot, so a caller may leave other bits set above
        // the low byte, as 0x100 does here.
        Api().SetCheckCTS(target, 0x100 | 1);
        Api().StartInputTimeout(target, 100);
        Api().SetDTR(target, 1);
        Api().SetRTS(target, 0);
        Api().OutputBlock(target, 1, 2, 3, 4, 5);
        Api().OutputRestart(target);
        EXPECT_EQ(Api().InputTimeoutHappened(target), 0);
        EXPECT_EQ(Api().NoIRQInputOneByte(target), 0);
    }
    for (const std::int32_t unknown : {-1, handle + 256}) {
        EXPECT_EQ(Api().ReadyForOutput(unknown), 0);
        EXPECT_EQ(Api().OutputBufferCount(unknown), 0);
        EXPECT_EQ(Api().OutputTimeoutHappened(unknown), 0);
        Api().OutputBufferClear(unknown);
        Api().SetInputCallBack(unknown, nullptr, nullptr);
    }
    ExpectWorks(handle);
    // Calls with an unknown handle count as well: these functions answer 0 or do nothing, but make
    // no report. Only a write to such a handle is reported, as OutputTest checks.
    EXPECT_EQ(Faultlib().GetReportCount(), 0);
}

// Runs Close beside the test, which has to go on reading while Close waits. The function object
// stays the property of the starting test and must live until the thread has ended.
DWORD WINAPI CloseOnThread(void* parameter)
{
    auto* close = static_cast<std::function<void()>*>(parameter);
    (*close)();
    return 0;
}

TEST_F(OpenCloseTest, CloseWaitsForAPrinterThatStopsReadingAndReadsAgain)
{
    Listening(kSmallReceiveBuffer);
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    const Bytes bytes = Pattern(512 * 1024);
    Print(handle, bytes);
    // Taken after the Print and before Close, so that the comparison at the end shows a report
    // made by either the wait or the close.
    const std::int32_t reportsBefore = Faultlib().GetReportCount();
    std::function<void()> close = [&] { Api().Close(handle); };
    HANDLE closing = CreateThread(nullptr, 0, CloseOnThread, &close, 0, nullptr);
    ASSERT_NE(closing, nullptr);
    // The printer stalls again and again, each time for less than the write time-out, longer
    // than one in all; then it reads everything.
    Bytes arrived;
    for (int stall = 0; stall < 3; ++stall) {
        // Each stall lasts 1000 * 2 / 3 = 666 ms, below the write time-out of 1000, but three make
        // 1998 ms. A limit counted from the start of Close would run out; one that begins again
        // whenever output moves does not.
        Sleep(kWriteTimeoutMs * 2 / 3);
        const Bytes part = Far().Read(8 * 1024, kPatienceMs);
        arrived.insert(arrived.end(), part.begin(), part.end());
    }
    // A wait of 0 ms only asks for the state: WAIT_TIMEOUT means that the thread is still inside
    // Close.
    EXPECT_EQ(WaitForSingleObject(closing, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "Close gave up although output had moved within the write time-out";
    // Reads exactly what is still due, so the printer no longer holds Close up and the thread can
    // end.
    const Bytes rest = Far().Read(bytes.size() - arrived.size(), kPatienceMs);
    arrived.insert(arrived.end(), rest.begin(), rest.end());
    EXPECT_EQ(WaitForSingleObject(closing, kPatienceMs), WAIT_OBJECT_0);
    CloseHandle(closing);
    Closed(handle);
    EXPECT_TRUE(arrived == bytes) << "every byte, in order (" << arrived.size() << " arrived)";
    EXPECT_EQ(Faultlib().GetReportCount(), reportsBefore) << "nothing was dropped";
}

TEST_F(OpenCloseTest, CloseGivesUpOnAPrinterThatNeverReadsAndReportsWhatItDrops)
{
    const int port = Listening(kSmallReceiveBuffer);
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    const Bytes bytes = Pattern(512 * 1024);
    Print(handle, bytes);
    // Nobody reads meanwhile, so Close comes back only after giving up on the output. It runs on
    // this thread because the error library keeps its reports per thread.
    Api().Close(handle);
    Closed(handle);
    EXPECT_EQ(Faultlib().LastError(), kWriteFailedCode) << "on the thread that closed";
    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LatestReport(code, text));
    const std::string start = "net port 0 (127.0.0.1:" + std::to_string(port) + "): closed with ";
    ASSERT_EQ(text.rfind(start, 0), 0u) << text;
    // What follows the prefix begins with the count, and stoul stops at the blank after the
    // digits.
    const std::size_t dropped = std::stoul(text.substr(start.size()));
    EXPECT_NE(text.find(" bytes not sent (the printer took nothing for 1000 ms)"), std::string::npos) << text;
    const Bytes arrived = Far().Read(bytes.size(), 3000);
    EXPECT_GT(dropped, 0u);
    // The sum may fall short of the total: bytes the connection had taken are not counted as
    // dropped, but need not arrive either.
    EXPECT_LE(arrived.size() + dropped, bytes.size()) << "what the connection had taken may still arrive";
    // Compares only as many bytes as arrived, so a shortened stream passes, but a gap or a swap in
    // it does not.
    EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), bytes.begin())) << "what arrived came in order";
}

TEST_F(OpenCloseTest, CloseReportsWhatALostConnectionDroppedThatNoPrintWasToldOf)
{
    struct Row {
        const char* Name;
        bool Pending;  // output was waiting when the connection went
    };
    for (const Row row : {Row{"idle", false}, Row{"with output waiting", true}}) {
        SCOPED_TRACE(row.Name);
        Listening(kSmallReceiveBuffer);
        const std::int32_t handle = OpenAccepted();
        ASSERT_GE(handle, 0);
        ExpectWorks(handle);
        if (row.Pending)
            Print(handle, Pattern(512 * 1024));
        ASSERT_TRUE(Far().Abort());
        // The loss must show without another Print. Waiting for it also makes sure that Close
        // meets a connection already known to be lost.
        ASSERT_TRUE(WaitFor([&] { return Api().ReadyForOutput(handle) == 0; }));
        // Clears earlier reports, so that what is counted below was made by Close alone.
        Faultlib().Reset();
        Api().Close(handle);
        Closed(handle);
        if (!row.Pending) {
            EXPECT_EQ(Faultlib().GetReportCount(), 0) << "nothing was lost";
            continue;
        }
        EXPECT_EQ(Faultlib().LastError(), kWriteFailedCode);
        std::int32_t code = 0;
        std::string text;
        ASSERT_TRUE(LatestReport(code, text));
        // A reset may reach the port as a reset or as the end of the stream.
        EXPECT_NE(text.find("): connection lost ("), std::string::npos) << text;
        // The count follows the bracketed reason, as in "connection lost (reason), 4 bytes not
        // sent". The search skips the bracket after the address, which is followed by a colon, and
        // adding 3 steps over the bracket, comma and blank.
        const std::size_t lost = std::strtoul(text.c_str() + text.find("), ") + 3, nullptr, 10);
        EXPECT_GT(lost, 0u) << text;
        EXPECT_NE(text.find(" bytes not sent"), std::string::npos) << text;
        // The port is closed, so the report must not promise a reconnect, as the one made by a
        // failed Print does.
        EXPECT_EQ(text.find("next print"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace netport::testing
