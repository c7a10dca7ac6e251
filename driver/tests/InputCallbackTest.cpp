// Input of a two-way port: the callback the port driver is given, the no-OS bracket around
// the device's handler, and input that arrives for a device that is gone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/InputCallback.h"
#include "driver/tests/DeviceTestHost.h"
#include "driver/tests/TestDevices.h"
#include "hostenv/faultlib32/InProcess.h"

using namespace device_test;
using ::testing::IsEmpty;

namespace {

struct InputFixture : ::testing::Test {
    DeviceTestHost Host;
    std::vector<InputSeen> Seen;

    void SetUp() override
    {
        Host.AddPortDriver("port.dll", AllPortFunctions());
        Host.Bind(1, "port.dll", 0);
        TwoWayDevice::Seen = &Seen;
    }
    void TearDown() override { TwoWayDevice::Seen = nullptr; }
    void Deliver(std::uint32_t byte) { Host.Callback(Host.CallbackData, byte); }
};

}  // namespace

TEST_F(InputFixture, EachByteReachesTheHandlerInsideTheNoOSBracket)
{
    auto device = Make<TwoWayDevice>(1);
    ASSERT_NE(Host.Callback, nullptr);
    EXPECT_EQ(Host.Callback, driver::InputCallback);
    Deliver(0x41);
    Deliver(0x1242);  // only the low byte counts
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Byte, 0x41);
    EXPECT_EQ(Seen[1].Byte, 0x42);
    for (const InputSeen& seen : Seen) {
        EXPECT_EQ(seen.NoOSName, driver::kInputHandlerName);
        EXPECT_EQ(seen.NoOSDepth, 1);
    }
    EXPECT_EQ(faultlib::inprocess::NoOSDepth(), 0);
}

TEST_F(InputFixture, AnExceptionOfTheHandlerIsDroppedAndTheBracketLeft)
{
    auto device = Make<TwoWayDevice>(1);
    EXPECT_NO_THROW(Deliver(TwoWayDevice::kThrowingByte));
    EXPECT_EQ(faultlib::inprocess::NoOSDepth(), 0);
    Deliver(0x30);
    EXPECT_EQ(Seen.size(), 2u) << "the device keeps receiving";
}

TEST_F(InputFixture, InputForADestroyedDeviceIsDropped)
{
    auto device = Make<TwoWayDevice>(1);
    const auto callback = Host.Callback;
    void* const data = Host.CallbackData;
    device.reset();
    callback(data, 0x41);
    EXPECT_THAT(Seen, IsEmpty());

    // A later device gets a registration of its own; the old user data does not name it.
    auto next = Make<TwoWayDevice>(1);
    EXPECT_NE(Host.CallbackData, data);
    callback(data, 0x42);
    EXPECT_THAT(Seen, IsEmpty());
    Deliver(0x43);
    EXPECT_EQ(Seen.size(), 1u);
}

TEST_F(InputFixture, UserDataThatNamesNoDeviceIsIgnored)
{
    auto device = Make<TwoWayDevice>(1);
    for (void* data : {static_cast<void*>(nullptr), static_cast<void*>(device.get()), driver::InputUserData(0xFFFFFFF0u)})
        driver::InputCallback(data, 0x41);
    EXPECT_THAT(Seen, IsEmpty());
}
