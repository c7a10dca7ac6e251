// Start-up and shut-down order, with a printer model that records when it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/EntryPoints.h"
#include "driver/Lifecycle.h"
#include "tests/support/FakeErrorLibrary.h"

namespace {

// Points to the list of the running test. It must be set before any RecordingDevice is destroyed,
// because the destructor writes to it without a check.
std::vector<std::string>* gClosed = nullptr;

class RecordingDevice : public driver::TDevice {
public:
    // A handle other than -1 makes the open count as successful, so InitPrinter keeps the device.
    explicit RecordingDevice(std::uint8_t number) : TDevice(number) { PortHandle = 1; }
    ~RecordingDevice() override { gClosed->push_back(std::to_string(DeviceNumber)); }
};

std::unique_ptr<driver::TDevice> CreateRecording(std::uint8_t n) { return std::make_unique<RecordingDevice>(n); }
std::string Description() { return "recording"; }
std::int32_t Type() { return 1; }
const driver::DeviceClass kRecordingClass = {"RecordingDevice", CreateRecording, Description, Type};

}  // namespace


TEST(Lifecycle, UnitsStartInOrderAndShutDownClosesEveryPrinter)
{
    testing_support::FakeErrorLibrary lib;
    std::vector<std::string> closed;
    gClosed = &closed;

    driver::StartDriver(kRecordingClass);
    EXPECT_EQ(lib.Calls, (std::vector<std::string>{"GetErrorInfoSize", "IgnoreError 51", "ExceptError 110",
                                                   "ExceptError 141", "ExceptError 154"}));
    EXPECT_EQ(&driver::CurrentDeviceClass(), &kRecordingClass) << "the model's step names the class";
    EXPECT_EQ(driver::Devices().Length(), 8);
    EXPECT_EQ(driver::InitPrinter(9), 1);
    EXPECT_EQ(driver::InitPrinter(4), 2);
    EXPECT_EQ(driver::InitPrinter(6), 3);
    driver::Done(2);
    EXPECT_EQ(driver::InitPrinter(2), 2);

    driver::StopDriver();
    EXPECT_EQ(closed, (std::vector<std::string>{"4", "9", "2", "6"}));
    for (std::int32_t handle = 1; handle <= 3; ++handle)
        EXPECT_FALSE(driver::IsValidHandle(handle, false)) << handle;
    driver::SetDeviceClass(driver::TDeviceClass());
}
