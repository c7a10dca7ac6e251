// Opening and closing SERIAL.DLL's ports, the handle string, and the status calls where the
// device cannot report its modem lines.  Windows tests only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "abi/PString.h"
#include "hostenv/ports/serial/tests/win32/SerialFixture.h"

namespace serialport::testing {
namespace {

using OpenCloseTest = SerialTest;

// A port has one owner at a time, whichever of the two calls opened it: while it is open, both
// InitPrinter and InitTwoWay answer -1, and the refused attempts leave the first handle working.
TEST_F(OpenCloseTest, AnOpenPortAnswersInUseUntilClosed)
{
    const std::int32_t first = Open();
    ASSERT_GE(first, 0);
    EXPECT_EQ(Api().InitPrinter(PortInfo(), kLineSpeed), -1);
    EXPECT_EQ(Api().InitTwoWay(PortInfo(), kLineSpeed), -1);
    ExpectWorks(first);

    Api().Close(first);
    Closed(first);
    const std::int32_t second = Open(true);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first) << "a closed port's handle must not name the port opened after it";
    // This is why the handles have to differ: if the second open had got the old number back, this
    // late Close would shut a port that now belongs to someone else.
    Api().Close(first);  // stale: does nothing
    ExpectWorks(second);
}

TEST_F(OpenCloseTest, HostFaultsInAPrintStrandNothing)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    // The lambda gives the shared check a way to open this port again by itself.
    ExpectHostFaultsStrandNothing(handle, [this] { return Open(); });
}

// A port that is not there answers -3 and a line speed outside 1 to 4000000 answers -4, the same
// from both open calls. The index counts from 0, so 199 stands for COM200.
TEST_F(OpenCloseTest, OpenFailuresAnswerTheirResult)
{
    struct Row {
        const char* Name;
        std::uint32_t PortInfo;
        std::uint32_t LineSpeed;
        std::int32_t Expected;
    };
    // COM200 is not linked in the test's prefix.
    const Row rows[] = {
        {"no such port", 199, kLineSpeed, -3},
        {"line speed 0", PortInfo(), 0, -4},
        {"line speed above 4 Mbit/s", PortInfo(), 4000001, -4},
        {"line speed as a negative int32", PortInfo(), 0xFFFFFFFFu, -4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Api().InitPrinter(row.PortInfo, row.LineSpeed), row.Expected);
        EXPECT_EQ(Api().InitTwoWay(row.PortInfo, row.LineSpeed), row.Expected);
    }
    // None of them left the port taken.
    EXPECT_GE(Open(), 0);
}

TEST_F(OpenCloseTest, OnlyTheLowByteOfThePortWordNamesThePort)
{
    // The upper bytes hold noise that must be ignored. The speed differs from the fixture's
    // default, so the string below also shows that the speed passed here was taken.
    const std::int32_t handle = Api().InitPrinter(0xABCD0000u | PortInfo(), 9600);
    ASSERT_GE(handle, 0);
    ExpectWorks(handle);
    std::uint8_t text[kPStringBufferSize] = {};
    ASSERT_EQ(Api().GetHandleString(handle, text, 255), 1);
    EXPECT_EQ(LoadPString(text), PortName() + " 9600 8N1 DSR off CTS off one-way");
    // This handle came straight from InitPrinter and not through Open, so the test closes it
    // itself.
    Api().Close(handle);
}

TEST_F(OpenCloseTest, CloseOfAHandleItDoesNotKnowDoesNothing)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    // handle + 256 and handle ^ 0x7FFFFF00 keep the low byte of the live handle and change only
    // bits above it, so a lookup that compared the low byte alone would close the port.
    // -0x7FFFFFFF - 1 is the smallest int32. Having 0 in the list also means that a live handle is
    // never 0.
    for (const std::int32_t other : {-1, -2, -3, -0x7FFFFFFF - 1, handle + 256, handle ^ 0x7FFFFF00, 0x7FFFFFFF, 0})
        Api().Close(other);
    ExpectWorks(handle);
    Api().Close(handle);
    Api().Close(handle);  // already closed
    Closed(handle);
    EXPECT_EQ(Api().OutputBufferCount(handle), 0);
}

TEST_F(OpenCloseTest, CloseLetsPendingOutputGoOutFirst)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    const Bytes bytes(8000, 'p');
    // Print only has to queue the bytes. Close follows at once, so it is Close that must wait
    // until they have gone out; the far end reads them after the handle is gone.
    Print(handle, bytes);
    Api().Close(handle);
    Closed(handle);
    EXPECT_EQ(Far().Read(bytes.size(), kPatienceMs).size(), bytes.size());
}

// More than the terminal and the line hold, so most of it waits in the port's queue.
Bytes ManyBytes()
{
    Bytes bytes(65536);
    // 7 is odd, so each run of 256 bytes holds every value once, and i / 256 shifts each run by
    // one: byte 0 is 0, byte 1 is 7, byte 256 is 1. No two of the 256 runs are alike, so a lost,
    // repeated or swapped run shows up in a comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return bytes;
}

// CreateThread takes a plain function and one pointer, so the call to make travels as a pointer to
// a std::function. The thread does not copy it: the object must stay alive until the thread has
// ended.
DWORD WINAPI CloseOnThread(void* parameter)
{
    auto* close = static_cast<std::function<void()>*>(parameter);
    (*close)();
    return 0;
}

TEST_F(OpenCloseTest, CloseWaitsForAFarEndThatStopsReadingAndReadsAgain)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    const Bytes bytes = ManyBytes();
    Print(handle, bytes);
    const std::int32_t reportsBefore = Faultlib().GetReportCount();
    std::function<void()> close = [&] { Api().Close(handle); };
    // Close blocks while output is pending, so it runs on its own thread; on this one it would
    // keep the test from ever reaching the read that lets it finish.
    HANDLE closing = CreateThread(nullptr, 0, CloseOnThread, &close, 0, nullptr);
    ASSERT_NE(closing, nullptr);
    // The far end reads nothing for a while (the line stalls, writes time out), then all.
    Sleep(1000);
    // A wait of 0 ms only asks whether the thread has ended. WAIT_TIMEOUT means that Close is
    // still waiting, as it should be.
    EXPECT_EQ(WaitForSingleObject(closing, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "Close gave up on a stall";
    const Bytes arrived = Far().Read(bytes.size(), kPatienceMs);
    EXPECT_EQ(WaitForSingleObject(closing, kPatienceMs), WAIT_OBJECT_0);
    CloseHandle(closing);
    Closed(handle);
    EXPECT_EQ(arrived, bytes) << "every byte, in order";
    EXPECT_EQ(Faultlib().GetReportCount(), reportsBefore) << "nothing was dropped";
}

// Nobody reads here, so Close has to end by itself after a limited wait. It may then drop the
// rest, but it must say how many bytes that was.
TEST_F(OpenCloseTest, CloseGivesUpOnAFarEndThatNeverReadsAndReportsWhatItDrops)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    const Bytes bytes = ManyBytes();
    Print(handle, bytes);
    Api().Close(handle);
    Closed(handle);
    EXPECT_EQ(Faultlib().LastError(), portdriver::kWriteFailedCode) << "on the thread that closed";
    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LatestReport(code, text));
    EXPECT_EQ(code, portdriver::kWriteFailedCode);
    const std::string start = PortName() + ": closed with ";
    // Must hold before the number is read: the count is taken from right behind this prefix, and
    // std::stoul throws when it finds no digits there.
    ASSERT_EQ(text.rfind(start, 0), 0u) << text;
    // std::stoul stops at the first character that is no digit, so "40000 bytes not sent" gives
    // 40000.
    const std::size_t dropped = std::stoul(text.substr(start.size()));
    EXPECT_NE(text.find(" bytes not sent (the printer took nothing for "), std::string::npos) << text;
    // What the far end holds and what was reported as dropped make the whole print.
    const Bytes arrived = Far().Read(bytes.size(), 2000);
    EXPECT_GT(dropped, 0u);
    // No byte may be missing from both sides or counted twice: of the 65536 printed, 4096 arrived
    // would have to go with 61440 reported.
    EXPECT_EQ(arrived.size() + dropped, bytes.size());
    EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), bytes.begin())) << "what arrived came in order";
}

TEST_F(OpenCloseTest, HandleStringNamesThePortAndItsSettingsCutToMaximum)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    const std::string full = PortName() + " 115200 8N1 DSR off CTS off one-way";
    struct Row {
        std::int32_t Maximum;
        std::string Expected;
    };
    // A maximum above the text's length changes nothing, and a smaller one cuts the text. Zero and
    // negative values give an empty string and still answer 1, since the handle is good.
    const Row rows[] = {
        {255, full}, {1000, full}, {static_cast<std::int32_t>(full.size()), full},
        {5, full.substr(0, 5)}, {1, full.substr(0, 1)}, {0, ""}, {-1, ""}, {-0x7FFFFFFF - 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Maximum);
        std::uint8_t text[kPStringBufferSize];
        std::memset(text, 0xCC, sizeof(text));
        ASSERT_EQ(Api().GetHandleString(handle, text, row.Maximum), 1);
        EXPECT_EQ(LoadPString(text), row.Expected);
        // text[0] is the length byte, so this index is the first byte behind the string: with a
        // maximum of 5 it is text[6]. It must still hold the fill value.
        EXPECT_EQ(text[1 + text[0]], 0xCC) << "written past the string";
    }

    Api().SetCheckDSR(handle, 1);
    Api().SetCheckCTS(handle, 0x100 | 1);  // only the low byte counts
    std::uint8_t text[kPStringBufferSize] = {};
    ASSERT_EQ(Api().GetHandleString(handle, text, 255), 1);
    EXPECT_EQ(LoadPString(text), PortName() + " 115200 8N1 DSR on CTS on one-way");
    // The low byte of 0x100 is 0, so this switches the check off although the whole value is not
    // zero.
    Api().SetCheckDSR(handle, 0x100);
    Api().SetCheckCTS(handle, 0);
    ASSERT_EQ(Api().GetHandleString(handle, text, 255), 1);
    EXPECT_EQ(LoadPString(text), full);

    std::memset(text, 0xCC, sizeof(text));
    EXPECT_EQ(Api().GetHandleString(handle + 256, text, 255), 0);
    EXPECT_EQ(Api().GetHandleString(-1, text, 255), 0);
    EXPECT_EQ(text[0], 0xCC) << "unknown handle wrote the buffer";
    // A null buffer answers 0 even for a good handle.
    EXPECT_EQ(Api().GetHandleString(handle, nullptr, 255), 0);
}

TEST_F(OpenCloseTest, TwoWayPortSaysSoInItsHandleString)
{
    const std::int32_t handle = Open(true, 4800);
    ASSERT_GE(handle, 0);
    std::uint8_t text[kPStringBufferSize] = {};
    ASSERT_EQ(Api().GetHandleString(handle, text, 255), 1);
    EXPECT_EQ(LoadPString(text), PortName() + " 4800 8N1 DSR off CTS off two-way");
}

TEST_F(OpenCloseTest, StatusWithoutModemLinesAndForUnknownHandles)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    // A pseudo-terminal has no modem lines Wine can read: ready whatever is checked.
    for (const std::uint32_t dsr : {0u, 1u}) {
        for (const std::uint32_t cts : {0u, 1u}) {
            SCOPED_TRACE(::testing::Message() << "DSR " << dsr << " CTS " << cts);
            Api().SetCheckDSR(handle, dsr);
            Api().SetCheckCTS(handle, cts);
            EXPECT_EQ(Api().ReadyForOutput(handle), 1);
        }
    }
    EXPECT_EQ(Api().OutputBufferCount(handle), 0);
    EXPECT_EQ(Api().OutputTimeoutHappened(handle), 0);
    // Both an invalid number and a handle that differs only above the low byte answer 0
    // throughout. The calls without a result just have to return; the null callback goes to a
    // handle that names no port.
    for (const std::int32_t unknown : {-1, handle + 256}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(Api().ReadyForOutput(unknown), 0);
        EXPECT_EQ(Api().OutputBufferCount(unknown), 0);
        EXPECT_EQ(Api().OutputTimeoutHappened(unknown), 0);
        Api().OutputBufferClear(unknown);
        Api().SetCheckDSR(unknown, 1);
        Api().SetInputCallBack(unknown, nullptr, nullptr);
    }
}

TEST_F(OpenCloseTest, FunctionsWithoutAJobHereLeaveThePortWorking)
{
    const std::int32_t handle = Open(true);
    ASSERT_GE(handle, 0);
    // Each call is made on the open port and on two handles that name none, because it has to be
    // harmless for both.
    for (const std::int32_t target : {handle, -1, handle + 256}) {
        SCOPED_TRACE(target);
        Api().StartInputTimeout(target, 100);
        Api().SetDTR(target, 1);
        Api().SetRTS(target, 0);
        Api().SetDTR(target, 0);
        Api().SetRTS(target, 1);
        Api().OutputBlock(target, 1, 2, 3, 4, 5);
        Api().OutputRestart(target);
        EXPECT_EQ(Api().InputTimeoutHappened(target), 0);
        EXPECT_EQ(Api().NoIRQInputOneByte(target), 0);
    }
    ExpectWorks(handle);
    // Unlike Print, which reports a handle that is not open, these calls stay silent even for the
    // unknown ones.
    EXPECT_EQ(Faultlib().GetReportCount(), 0);
}

}  // namespace
}  // namespace serialport::testing
