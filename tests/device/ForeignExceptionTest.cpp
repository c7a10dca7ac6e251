// A structured exception raised inside the port driver while the driver calls it: it reaches
// the host unchanged, after the driver has released the printer's lock, the protocol-stack
// bracket and, for the open, the half-built device; the printer and the others keep working.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/device/DeviceDllFixture.h"

using namespace device_dll_test;

namespace {

// Each test names one port function with RaiseIn, makes the driver call it, and catches the
// resulting exception on the host's side with testhost::Catch. The exception record and the
// protocol depth are checked first; then RaiseIn(nullptr) disarms the port, and further calls show
// that the printers still work. One test covers calls on an open printer, the other the open
// itself.
constexpr std::size_t kLockDepthByte = 8;  // sp298dev.dll's test device writes it

struct ForeignExceptionFixture : DeviceDllFixture {
    // The name stays armed after a raise, so a test has to pass nullptr before any call that is
    // expected to succeed.
    void RaiseIn(const char* function) { TestPort.Entry<testport::RaiseInFn>(testport::kRaiseIn)(function); }
    static void ExpectTheTestPortsException(const testhost::DriverException& caught)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(caught.Raised);
        EXPECT_EQ(caught.Record.Code, testport::kTestPortException);
        ASSERT_EQ(caught.Record.ParameterCount, 1u);
        EXPECT_EQ(caught.Record.Parameters[0], testport::kTestPortParameter);
    }
};

}  // namespace

TEST_F(ForeignExceptionFixture, AnExceptionInACallOnAnOpenPrinterLeavesAfterTheLockAndTheBracket)
{
    struct Row {
        const char* Function;
        std::function<void(ForeignExceptionFixture&, std::int32_t)> Call;
    };
    // The escape literal is written in two pieces because a hex escape takes in every hex digit
    // that follows: "\x1b9" would be one escape, not the byte 0x1B and then '9'.
    const Row rows[] = {
        {"Print", [](ForeignExceptionFixture& f, std::int32_t h) { f.Print(h, "AB"); }},
        {"PrintEscapeSeq", [](ForeignExceptionFixture& f, std::int32_t h) { f.Print(h, "A\x1b" "9"); }},
        {"OutputBufferCount", [](ForeignExceptionFixture& f, std::int32_t h) { f.Status(h); }},
        {"ReadyForOutput", [](ForeignExceptionFixture& f, std::int32_t h) { f.Status(h); }},
        {"OutputBufferClear", [](ForeignExceptionFixture& f, std::int32_t h) { f.Driver.CancelPrint(h); }},
    };
    const std::int32_t other = Driver.InitPrinter(kCaptureDevice);
    const std::int32_t handle = Driver.InitPrinter(kTestPortDevice);
    ASSERT_GT(handle, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Function);
        RaiseIn(row.Function);
        ExpectTheTestPortsException(testhost::Catch([&] { row.Call(*this, handle); }));
        EXPECT_EQ(Errors.ProtocolDepth(), 0);
        // Status itself reaches OutputBufferCount and ReadyForOutput, so with the port still armed
        // the checks below would raise in those rows.
        RaiseIn(nullptr);
        EXPECT_EQ(Status(handle)[kLockDepthByte], 1) << "the lock was left: this call holds it once";
        EXPECT_TRUE(Print(handle, "AB"));
        EXPECT_TRUE(Print(other, "CD")) << "another printer works";
    }
}

TEST_F(ForeignExceptionFixture, AnExceptionInTheOpenReleasesTheHalfBuiltDevice)
{
    const auto closeCalls = TestPort.Entry<testport::CloseCallsFn>(testport::kCloseCalls);
    RaiseIn("InitPrinter");
    ExpectTheTestPortsException(testhost::Catch([&] { Driver.InitPrinter(kTestPortDevice); }));
    EXPECT_EQ(Errors.ProtocolDepth(), 0) << "the open's bracket was left";
    std::int32_t last = 0;
    EXPECT_EQ(closeCalls(&last), 1);
    // The port's record of the last handle starts at 0, so -1 can only come from a real Close
    // call.
    EXPECT_EQ(last, -1) << "the half-built device closed its port handle";

    RaiseIn(nullptr);
    // An entry kept by the failed open would push these two handles to 2 and 3.
    EXPECT_EQ(Driver.InitPrinter(kTestPortDevice), 1) << "no table entry was left behind";
    EXPECT_EQ(Driver.InitPrinter(kCaptureDevice), 2);
}
