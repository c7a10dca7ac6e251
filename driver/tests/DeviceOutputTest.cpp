// Output, status, cancel and the drawer pulse of an open device against the scripted port
// driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "driver/EntryPoints.h"
#include "driver/tests/DeviceTestHost.h"
#include "driver/tests/TestDevices.h"
#include "hostenv/faultlib32/InProcess.h"

using namespace device_test;
using driver::TDevice;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// This is the handle the scripted port gives back when it is opened, so the expected call lines
// carry 6, while 2 is the printer number that the binding and Make use.
constexpr std::int32_t kPort = 6;

struct OutputFixture : ::testing::Test {
    DeviceTestHost Host;

    void SetUp() override
    {
        Host.Port.OpenAnswer = kPort;
        UsePortDriver(AllPortFunctions());
    }
    // Can be called again within a test: the function set of port.dll is replaced and the binding
    // of printer 2 overwritten, which lets a table row choose its own driver. Call it before Open,
    // so that the device is made on the new set.
    void UsePortDriver(const std::set<std::string>& functions)
    {
        Host.AddPortDriver("port.dll", functions);
        Host.Bind(2, "port.dll", 0);
    }
    // Calls and reports from making the device are dropped here, so the expectations see only what
    // the test does afterwards. The script in Host.Port is left as it is.
    template <class Device = TDevice>
    std::unique_ptr<Device> Open()
    {
        auto device = Make<Device>(2);
        Host.PortCalls.clear();
        faultlib::inprocess::Reset();
        return device;
    }
    static const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }
};

}  // namespace

TEST_F(OutputFixture, BytesGoThroughPrintAndCommandsThroughPrintEscapeSeq)
{
    auto device = Open();
    EXPECT_TRUE(device->UsesEscapeOutput());
    EXPECT_TRUE(device->OutputBytes(Bytes("AB"), 2));
    EXPECT_TRUE(device->OutputEscape(Bytes("\x1b@"), 2, 1));
    // A length of 0 is not short-circuited: the port still gets a Print call, recorded as "Print
    // 6" with no bytes after the handle.
    EXPECT_TRUE(device->OutputBytes(Bytes(""), 0));
    EXPECT_THAT(Host.PortCalls, ElementsAre("Print 6 41 42", "PrintEscapeSeq 6 1B 40", "Print 6"));
    // Depth 0 shows that the three outputs left no protocol bracket open.
    EXPECT_EQ(faultlib::inprocess::ProtocolDepth(), 0);
}

TEST_F(OutputFixture, WithoutPrintEscapeSeqCommandOutputFailsAndSendsNothing)
{
    UsePortDriver(AllPortFunctionsBut({"PrintEscapeSeq"}));
    auto device = Open();
    EXPECT_FALSE(device->UsesEscapeOutput());
    EXPECT_FALSE(device->OutputEscape(Bytes("\x1b@"), 2, 1));
    // OutputEscape itself does not fall back to Print. The choice of plain output for commands is
    // made by its callers, as the tests for printing a buffer and for the drawer pulse show.
    EXPECT_THAT(Host.PortCalls, IsEmpty());
}

TEST_F(OutputFixture, AReportedWriteFailureMakesTheOutputFail)
{
    auto device = Open();
    // The scripted Print and PrintEscapeSeq return nothing, so the record they pass to the error
    // library is the only sign of failure the device can act on.
    Host.Port.FailWrites = true;
    EXPECT_FALSE(device->OutputBytes(Bytes("A"), 1));
    EXPECT_FALSE(device->OutputEscape(Bytes("B"), 1, 1));
    // The next write starts with a cleared last error: only its own failure counts.
    Host.Port.FailWrites = false;
    EXPECT_TRUE(device->OutputBytes(Bytes("C"), 1));
    EXPECT_TRUE(device->OutputEscape(Bytes("D"), 1, 1));
}

TEST_F(OutputFixture, PrintingABufferSendsTextAndCommandChunksThroughTheirChannels)
{
    struct Row {
        std::set<std::string> Functions;
        std::vector<std::string> Calls;
    };
    const Row rows[] = {
        {AllPortFunctions(), {"Print 6 41 42", "PrintEscapeSeq 6 0C", "Print 6 43"}},
        // without the escape channel command output is plain output and joins the text
        {AllPortFunctionsBut({"PrintEscapeSeq"}), {"Print 6 41 42 0C 43"}},
    };
    for (const Row& row : rows) {
        UsePortDriver(row.Functions);
        auto device = Open();
        // The literal is split because "\x1b9C" would be read as one long hex escape. The five
        // bytes are A, B, ESC, 9 and C: ESC 9 comes out as the command byte 0C, so the escape path
        // needs three calls, with 43 as text again at the end.
        EXPECT_TRUE(device->Print(Bytes("AB\x1b" "9C"), 5));
        EXPECT_EQ(Host.PortCalls, row.Calls);
    }
}

TEST_F(OutputFixture, AFailedWriteMakesPrintingWithResAnswerFalse)
{
    driver::InitEntryPoints();
    driver::SetDeviceClass(driver::TDeviceClass());
    const std::int32_t handle = driver::InitPrinter(2);
    ASSERT_GT(handle, 0);
    // The same call succeeds first, so the false answers below can only come from FailWrites.
    EXPECT_TRUE(driver::PrintingWithRes(handle, Bytes("AB"), 2));
    Host.Port.FailWrites = true;
    EXPECT_FALSE(driver::PrintingWithRes(handle, Bytes("AB"), 2));
    EXPECT_FALSE(driver::Printing(handle, Bytes("AB"), 2));
    // Closing has to happen while Host is alive, because the scripted port functions reach it
    // through DeviceTestHost::Current, which its destructor sets to null.
    driver::CloseAll();
}

TEST_F(OutputFixture, StatusFromThePortDriversAnswers)
{
    // The record arrives zero-filled; pending output (negative counts included) is reported
    // without asking whether the printer is ready.  Booleans are true for any byte but 0.
    struct Row {
        std::int32_t Pending;
        Bool8 Stopped;
        Bool8 Ready;
        std::array<std::uint8_t, 3> Expected;  // NotReady, BufNotEmpty, OutStopped
        std::vector<std::string> Calls;
    };
    // The count decides which second question is asked. In the row {0, 1, 0} the port would answer
    // that it has stopped, but with nothing pending only ReadyForOutput is called, so OutStopped
    // stays 0 and NotReady becomes 1. In {5, 1, 1} it is the other way round and NotReady stays 0.
    const Row rows[] = {
        {0, 0, 1, {0, 0, 0}, {"OutputBufferCount 6", "ReadyForOutput 6"}},
        {0, 1, 0, {1, 0, 0}, {"OutputBufferCount 6", "ReadyForOutput 6"}},
        {5, 0, 0, {0, 1, 0}, {"OutputBufferCount 6", "OutputTimeoutHappened 6"}},
        {5, 1, 1, {0, 1, 1}, {"OutputBufferCount 6", "OutputTimeoutHappened 6"}},
        {-7, 0, 1, {0, 1, 0}, {"OutputBufferCount 6", "OutputTimeoutHappened 6"}},
        {0, 0, 2, {0, 0, 0}, {"OutputBufferCount 6", "ReadyForOutput 6"}},     // odd Boolean: ready
        {0, 0, 0x80, {0, 0, 0}, {"OutputBufferCount 6", "ReadyForOutput 6"}},  // odd Boolean: ready
        {1, 0xFE, 1, {0, 1, 1}, {"OutputBufferCount 6", "OutputTimeoutHappened 6"}},
    };
    auto device = Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Pending);
        Host.Port.Pending = row.Pending;
        Host.Port.Stopped = row.Stopped;
        Host.Port.Ready = row.Ready;
        // One device serves all rows, so the calls of the previous row must go before the next
        // comparison.
        Host.PortCalls.clear();
        std::array<std::uint8_t, driver::kStatusWorkingSize> status{};
        device->FillStatus(status.data());
        EXPECT_EQ(status[4], row.Expected[0]) << "NotReady";
        EXPECT_EQ(status[5], row.Expected[1]) << "BufNotEmpty";
        EXPECT_EQ(status[6], row.Expected[2]) << "OutStopped";
        // The device may write up to index 6 only; a value in a later byte would overwrite fields
        // that others fill in.
        for (std::size_t i = 7; i < status.size(); ++i)
            EXPECT_EQ(status[i], 0) << "byte " << i << " is not the device's";
        EXPECT_EQ(Host.PortCalls, row.Calls);
    }
}

TEST_F(OutputFixture, CancelClearsTheOutputAndTracesOnlyWhenSomethingWasPending)
{
    struct Row {
        std::int32_t Pending;
        std::vector<std::string> Reports;
    };
    // Only a count above 0 is traced. The -2 row gives no report, although FillStatus treats a
    // negative count as pending output. The two port calls are the same in each row.
    const Row rows[] = {
        {3, {"51 Prn 6. Cancel print."}},  // the port handle, not the printer handle
        {0, {}},
        {-2, {}},
    };
    auto device = Open();
    for (const Row& row : rows) {
        faultlib::inprocess::Reset();
        Host.PortCalls.clear();
        // Pending is set for each row because the scripted OutputBufferClear puts it back to 0.
        Host.Port.Pending = row.Pending;
        device->CancelOutput(1);
        EXPECT_EQ(Host.Reports(), row.Reports) << row.Pending;
        EXPECT_THAT(Host.PortCalls, ElementsAre("OutputBufferCount 6", "OutputBufferClear 6")) << row.Pending;
    }
}

TEST_F(OutputFixture, TheDrawerPulseIsTheModelsCommandSentAsCommandOutput)
{
    struct Row {
        std::set<std::string> Functions;
        std::int32_t Drawer;
        std::string Call;
    };
    // Drawer 0 has a fixed sequence; for the other numbers here ESC p is followed by the number as
    // decimal text, so -12 gives 2D 31 32. Without PrintEscapeSeq the same bytes go out through
    // Print.
    const Row rows[] = {
        {AllPortFunctions(), 0, "PrintEscapeSeq 6 1B 70 00 30 EF"},
        {AllPortFunctionsBut({"PrintEscapeSeq"}), 0, "Print 6 1B 70 00 30 EF"},
        {AllPortFunctions(), 1, "PrintEscapeSeq 6 1B 70 31"},
        {AllPortFunctions(), -12, "PrintEscapeSeq 6 1B 70 2D 31 32"},
    };
    for (const Row& row : rows) {
        UsePortDriver(row.Functions);
        auto device = Open<ModelDevice>();
        device->OpenDrawerPulse(row.Drawer);
        EXPECT_THAT(Host.PortCalls, ElementsAre(row.Call)) << row.Drawer;
    }
}

TEST_F(OutputFixture, ADrawerSequenceIsCutTo255BytesAndAnEmptyOneSendsNothing)
{
    auto model = Open<ModelDevice>();
    model->DrawerBytes = std::string(300, 'p');
    model->OpenDrawerPulse(0);
    ASSERT_EQ(Host.PortCalls.size(), 1u);
    // Each byte is recorded as a space and two hex digits, so 255 bytes add 765 characters to the
    // 16 of "PrintEscapeSeq 6", 781 in all.
    EXPECT_EQ(Host.PortCalls[0].size(), std::string("PrintEscapeSeq 6").size() + 255 * 3);

    // This Open clears the recorded calls, so the check below concerns the base device alone.
    auto base = Open();
    base->OpenDrawerPulse(0);
    base->OpenDrawerPulse(3);
    EXPECT_THAT(Host.PortCalls, IsEmpty()) << "TDevice has no drawer commands";
}
