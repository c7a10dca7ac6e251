// The device link through the exports of a driver library, under Wine: binding, opening and
// closing ports, output channels, status, cancel, write failures, input, and port drivers
// that are missing, broken or answer nonsense.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/device/DeviceDllFixture.h"

using namespace device_dll_test;
using ::testing::Contains;
using ::testing::ElementsAre;
namespace control = capture::control;

namespace {

// Calls a driver library's exports as a host would and checks what arrives at the other end: the
// port's call log, its captured bytes and the texts in the error library. Device numbers pass
// through the parameter file, so device 200 shows up as port 20 of capture.dll. InitPrinter gives
// the handle for the later calls, or -1 when the printer stays closed. Port answers and failures
// are set through the control exports before the driver call that meets them.
const std::string kTextFormFeedText = "AB\x1b" "9C";  // text, command 9 (form feed), text

}  // namespace

TEST_F(DeviceDllFixture, TheOpenGetsThePortWordAndTheLineSpeedThenTheLineChecks)
{
    const std::int32_t handle = Driver.InitPrinter(kCaptureDevice);
    ASSERT_EQ(handle, 1);
    // Two kinds of handle meet here: the driver's own, which is 1, and the port's, which is 0 and
    // must not be taken for a failure.
    EXPECT_THAT(Capture.Log(0), ElementsAre("InitPrinter(0x00000000, 4800) = 0", "SetCheckDSR(0, 1)",
                                            "SetCheckCTS(0, 0)"))
        << "port handle 0 is a valid handle";
    Driver.Done(handle);
    EXPECT_EQ(Capture.Log(0).back(), "Close(0)");
}

TEST_F(DeviceDllFixture, TextGoesThroughPrintAndCommandsThroughPrintEscapeSeqWhenThePortHasIt)
{
    const std::int32_t escape = Driver.InitPrinter(kCaptureDevice);
    const std::int32_t plain = Driver.InitPrinter(kPlainCaptureDevice);
    // The constant is written as two literals because a hex escape takes every hex digit after it,
    // and 9 and C are both hex digits.
    EXPECT_TRUE(Print(escape, kTextFormFeedText));
    EXPECT_TRUE(Print(plain, kTextFormFeedText));
    const std::vector<std::string> log = Capture.Log(0);
    // Skips the three lines of the open. Command 9 reaches the port as the single byte 0C, in a
    // call of its own between the two texts.
    EXPECT_THAT(std::vector<std::string>(log.begin() + 3, log.end()),
                ElementsAre("Print(0, 2) 41 42", "PrintEscapeSeq(0, 1) 0C", "Print(0, 1) 43"));
    const std::vector<std::string> plainLog = PlainCapture.Log(1);
    // Without PrintEscapeSeq nothing has to be kept apart, so text and command go out in one Print
    // of 4 bytes. The byte stream is the same on both ports.
    EXPECT_EQ(plainLog.back(), "Print(1, 4) 41 42 0C 43");
    EXPECT_EQ(Capture.Captured(0), "AB\fC");
    EXPECT_EQ(PlainCapture.Captured(1), "AB\fC");
}

TEST_F(DeviceDllFixture, OpenFailuresAreReportedWithThePortDriverTheDriverAndTheDeviceNumber)
{
    struct Row {
        std::int32_t Device;
        std::int32_t Answer;
        std::vector<std::string> Base;   // code 3660
        std::vector<std::string> OS;     // code 3662
    };
    // The port's answer selects the report: -1 gives code 3660, -2 gives code 3662, and -3 neither
    // of them. In each case InitPrinter answers -1.
    const Row rows[] = {
        {8, -1, {"Can not open port capture.dll for sp298dev.dll#8, base port is already used"}, {}},
        {9, -2, {}, {"Can not open port capture.dll for sp298dev.dll#9, illegal OS"}},
        {10, -3, {}, {}},
    };
    for (const Row& row : rows) {
        // Without this the reports of the row before would be counted again.
        Errors.Reset();
        Capture.Entry<control::SetOpenResultFn>(control::kSetOpenResult)(row.Device, row.Answer);
        EXPECT_EQ(Driver.InitPrinter(row.Device), -1) << row.Answer;
        EXPECT_EQ(Reports(3660), row.Base) << row.Answer;
        EXPECT_EQ(Reports(3662), row.OS) << row.Answer;
        // Read from the log of every call, because a negative handle belongs to no port.
        EXPECT_EQ(Capture.Log(control::kAllPorts).back(), "Close(" + std::to_string(row.Answer) + ")")
            << "the port driver's Close gets the negative handle";
    }
}

TEST_F(DeviceDllFixture, PortDriversThatDoNotLoadLeaveThePrinterClosed)
{
    EXPECT_EQ(Driver.InitPrinter(3), -1);
    // 126 is the Windows error for a module not found; 193, for the text file below, is the one
    // for a file that is no valid image.
    EXPECT_THAT(Reports(3653), ElementsAre("Host DLL missing.dll loading error 126"));
    Errors.Reset();
    EXPECT_EQ(Driver.InitPrinter(4), -1);
    EXPECT_THAT(Reports(3653), ElementsAre("Host DLL " + Folder + "\\notalibrary.dll loading error 193"));
    // Still handle 1: the two failed opens used up no number.
    EXPECT_EQ(Driver.InitPrinter(kCaptureDevice), 1) << "the driver keeps working";
}

TEST_F(DeviceDllFixture, APortDriverWithOnlyInitPrinterWorksWithTheDefaults)
{
    const std::int32_t handle = Driver.InitPrinter(6);
    ASSERT_GT(handle, 0);
    const auto status = Status(handle);
    // With no functions to ask, the driver reports a printer that is not ready but has nothing
    // pending and is not stopped.
    EXPECT_EQ(status[4], 1) << "not ready";
    EXPECT_EQ(status[5], 0) << "nothing pending";
    EXPECT_EQ(status[6], 0);
    EXPECT_TRUE(Print(handle, kTextFormFeedText)) << "the default Print sends nothing and fails never";
    // Neither this call nor the two after it have a port function behind them; the test is that
    // they return.
    Driver.CancelPrint(handle);
    Driver.OpenDrawer(handle);
    Driver.Done(handle);
}

TEST_F(DeviceDllFixture, APortDriverWithoutAnOpenFunctionLeavesThePrinterClosedWithoutAReport)
{
    const std::int32_t before = ReportCount();
    EXPECT_EQ(Driver.InitPrinter(7), -1);
    EXPECT_EQ(ReportCount(), before);
    std::int32_t last = 0;
    // Close is called once even though nothing could be opened, and it gets -1 as the handle.
    EXPECT_EQ(NoOpenPort.Entry<testport::CloseCallsFn>(testport::kCloseCalls)(&last), 1);
    EXPECT_EQ(last, -1);
}

TEST_F(DeviceDllFixture, TheStatusRecordFromThePortsState)
{
    struct Row {
        Bool8 Ready;
        std::int32_t Pending;
        Bool8 Stopped;
        std::array<std::uint8_t, 3> Expected;  // NotReady, BufNotEmpty, OutStopped
    };
    // The flags depend on each other. A port that is not ready but has 5 pending counts as busy,
    // so NotReady stays 0; a stopped port with nothing pending does not set OutStopped. Any
    // pending count other than 0, even -1, sets BufNotEmpty.
    const Row rows[] = {
        {1, 0, 0, {0, 0, 0}}, {0, 0, 1, {1, 0, 0}}, {0, 5, 0, {0, 1, 0}},
        {1, 5, 1, {0, 1, 1}}, {1, -1, 0, {0, 1, 0}},
    };
    const std::int32_t handle = Driver.InitPrinter(kCaptureDevice);
    for (const Row& row : rows) {
        Capture.Entry<control::SetReadyFn>(control::kSetReady)(0, row.Ready);
        Capture.Entry<control::SetPendingFn>(control::kSetPending)(0, row.Pending);
        Capture.Entry<control::SetOutputStoppedFn>(control::kSetOutputStopped)(0, row.Stopped);
        const auto status = Status(handle);
        SCOPED_TRACE(row.Pending);
        EXPECT_EQ(status[4], row.Expected[0]) << "NotReady";
        EXPECT_EQ(status[5], row.Expected[1]) << "BufNotEmpty";
        EXPECT_EQ(status[6], row.Expected[2]) << "OutStopped";
        EXPECT_EQ(status[7], 0) << "TDevice sets no ModelFlag";
    }
}

TEST_F(DeviceDllFixture, NonsenseAnswersOfAPortDriverGiveAPlainStatus)
{
    struct Row {
        Bool8 Ready;
        std::int32_t Pending;
        Bool8 Stopped;
        std::array<std::uint8_t, 3> Expected;
    };
    // The smallest 32-bit number is written as a difference because 2147483648 does not fit an
    // int. It is not 0, so it counts as pending and keeps NotReady at 0. The stop answer 0xFF must
    // come out as exactly 1, and 0x80 and 2 catch a check of the lowest bit alone.
    const Row rows[] = {
        {0x80, 0, 0, {0, 0, 0}},              // any byte but 0 is true
        {2, 0, 0, {0, 0, 0}},
        {0, -2147483647 - 1, 0xFF, {0, 1, 1}},
    };
    const std::int32_t handle = Driver.InitPrinter(kTestPortDevice);
    ASSERT_GT(handle, 0);
    for (const Row& row : rows) {
        TestPort.Entry<testport::SetAnswersFn>(testport::kSetAnswers)(row.Ready, row.Pending, row.Stopped);
        const auto status = Status(handle);
        EXPECT_EQ(status[4], row.Expected[0]) << int(row.Ready);
        EXPECT_EQ(status[5], row.Expected[1]) << row.Pending;
        EXPECT_EQ(status[6], row.Expected[2]) << int(row.Stopped);
    }
}

TEST_F(DeviceDllFixture, CancelClearsThePortsOutputWhetherOrNotSomethingIsPending)
{
    const std::int32_t handle = Driver.InitPrinter(kCaptureDevice);
    for (const std::int32_t pending : {3, 0}) {
        Capture.Entry<control::SetPendingFn>(control::kSetPending)(0, pending);
        Driver.CancelPrint(handle);
        const std::vector<std::string> log = Capture.Log(0);
        // The count is asked first, but the clear follows for 0 as well as for 3.
        EXPECT_THAT(std::vector<std::string>(log.end() - 2, log.end()),
                    ElementsAre("OutputBufferCount(0) = " + std::to_string(pending), "OutputBufferClear(0)"));
        EXPECT_EQ(Status(handle)[5], 0) << "nothing pending after the cancel";
    }
}

TEST_F(DeviceDllFixture, AFailedWriteMakesPrintingWithResAnswerFalse)
{
    const std::int32_t handle = Driver.InitPrinter(kCaptureDevice);
    // Exactly one write on port 0 fails; the next one works again.
    Capture.Entry<control::SetWriteFailuresFn>(control::kSetWriteFailures)(0, 1);
    EXPECT_FALSE(Print(handle, "AB"));
    EXPECT_THAT(Reports(3658), ElementsAre("Capture port 0: write failed"));
    EXPECT_TRUE(Print(handle, "CD")) << "the next write succeeds";
    // The bytes of the failed write are neither captured nor sent again with the next one.
    EXPECT_EQ(Capture.Captured(0), "CD");
}

TEST_F(DeviceDllFixture, InputOfATwoWayPortReachesTheDeviceUntilDone)
{
    const std::int32_t handle = Driver.InitPrinter(kTwoWayCaptureDevice);
    ASSERT_GT(handle, 0);
    // 0x14 is port 20. A two-way port is opened with InitTwoWay and gets its input callback before
    // the line checks. The DSR check is off here, while device 0 has it on.
    EXPECT_THAT(Capture.Log(kTwoWayCapturePort),
                ElementsAre("InitTwoWay(0x00000014, 4800) = 20", "SetInputCallBack(20)", "SetCheckDSR(20, 0)",
                            "SetCheckCTS(20, 0)"));
    const std::uint8_t input[] = {'A', 'B'};
    // Answers the number of bytes taken: 2 while the printer is open, 0 after Done.
    EXPECT_EQ(Capture.Entry<control::SendInputFn>(control::kSendInput)(kTwoWayCapturePort, input, 2), 2);
    // Each byte makes a report of its own with its decimal value, so A gives 65 and B gives 66.
    EXPECT_THAT(Reports(kInputCode), ElementsAre("Prn input 65.", "Prn input 66."));
    Driver.Done(handle);
    EXPECT_EQ(Capture.Entry<control::SendInputFn>(control::kSendInput)(kTwoWayCapturePort, input, 2), 0);
    EXPECT_EQ(Reports(kInputCode).size(), 2u);
}

TEST_F(DeviceDllFixture, InputThatAPortDriverDeliversAfterDoneIsDropped)
{
    const std::int32_t handle = Driver.InitPrinter(kTwoWayTestPortDevice);
    ASSERT_GT(handle, 0);
    const auto deliver = TestPort.Entry<testport::DeliverStaleFn>(testport::kDeliverStale);
    EXPECT_EQ(deliver('A'), 1);
    EXPECT_THAT(Reports(kInputCode), ElementsAre("Prn input 65."));
    Driver.Done(handle);
    // Unlike the capture port, this one keeps the callback after Done, so the driver itself must
    // notice that the device is gone.
    EXPECT_EQ(deliver('B'), 1) << "the port driver still calls its callback";
    // Still the one report from before Done; an input that got through would have added 66.
    EXPECT_THAT(Reports(kInputCode), ElementsAre("Prn input 65.")) << "but no device receives it";
    EXPECT_EQ(Driver.InitPrinter(kCaptureDevice), 1) << "the driver keeps working";
}

// The error library raising a structured exception while the device handles an input byte
// (its report of the byte, the no-OS bracket's enter or leave): the port driver's thread
// gets nothing, the next byte reaches the device and Done returns.
TEST_F(DeviceDllFixture, AnErrorLibraryThatRaisesDuringInputLeavesTheInputWorking)
{
    namespace fc = faultlib::control;
    struct Raise {
        const char* Function;
        std::int32_t When;
    };
    const Raise raises[] = {{"ProcessFormatErrorRec", fc::kRaiseOnEntry},
                            {"ProcessFormatErrorRec", fc::kRaiseOnReturn},
                            {"EnterNoOSMode", fc::kRaiseOnEntry},
                            {"EnterNoOSMode", fc::kRaiseOnReturn},
                            {"NoOSMode", fc::kRaiseOnEntry},
                            {"NoOSMode", fc::kRaiseOnReturn}};
    const auto send = Capture.Entry<control::SendInputFn>(control::kSendInput);
    for (const Raise& raise : raises) {
        SCOPED_TRACE(std::string(raise.Function) + (raise.When == fc::kRaiseOnEntry ? " on entry" : " on return"));
        const std::int32_t handle = Driver.InitPrinter(kTwoWayCaptureDevice);
        ASSERT_GT(handle, 0);
        const std::size_t before = Reports(kInputCode).size();
        const std::int32_t raisedBefore = Errors.RaiseCount();
        Errors.RaiseIn(raise.Function, fc::kAnyReportCode, raise.When, 1);
        const std::uint8_t first = 'A';
        EXPECT_EQ(send(kTwoWayCapturePort, &first, 1), 1);
        EXPECT_EQ(Errors.RaiseCount(), raisedBefore + 1);
        Errors.RaiseIn(nullptr, 0, 0, 0);
        const std::uint8_t next[] = {'B', 'C'};
        EXPECT_EQ(send(kTwoWayCapturePort, next, 2), 2);
        const std::vector<std::string> reports = Reports(kInputCode);
        ASSERT_GE(reports.size(), before + 2);
        EXPECT_THAT(std::vector<std::string>(reports.end() - 2, reports.end()),
                    ElementsAre("Prn input 66.", "Prn input 67."));
        Driver.Done(handle);
        EXPECT_FALSE(Capture.Entry<control::IsOpenFn>(control::kIsOpen)(kTwoWayCapturePort));
    }
}

// The SP-298 model in sp298.dll sends the drawer pulse as command output.
struct Sp298DrawerFixture : DeviceDllFixture {
    // Only the driver library differs. The parameter file binds devices 0 and 1 of sp298.dll to
    // the same two capture ports.
    void SetUp() override { Start("sp298.dll"); }
};

TEST_F(Sp298DrawerFixture, TheDrawerPulseGoesThroughPrintEscapeSeqWhenThePortHasIt)
{
    Driver.OpenDrawer(Driver.InitPrinter(kCaptureDevice));
    Driver.OpenDrawer(Driver.InitPrinter(kPlainCaptureDevice));
    // The five bytes go out in one call on both ports. Only the function differs: without
    // PrintEscapeSeq they take the way of ordinary text.
    EXPECT_THAT(Capture.Log(0), Contains("PrintEscapeSeq(0, 5) 1B 70 00 30 EF"));
    EXPECT_THAT(PlainCapture.Log(1), Contains("Print(1, 5) 1B 70 00 30 EF"));
}
