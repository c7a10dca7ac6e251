// Input of a two-way port: the callback the port driver is given, the no-OS bracket around
// the device's handler, input that arrives for a device that is gone, and handlers that take
// their time on port drivers' threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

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

// A two-way device whose handler, for kHeldByte, stays inside until the gate opens, the way a
// handler waits on an error library that writes its file.
class HeldDevice : public TwoWayDevice {
public:
    static constexpr std::uint8_t kHeldByte = 0x48;

    struct Gate {
        std::mutex Guard;
        std::condition_variable Changed;
        bool Inside = false;
        bool Open = false;
        std::atomic<bool> Returned{false};

        void WaitUntilInside()
        {
            std::unique_lock<std::mutex> hold(Guard);
            Changed.wait(hold, [this] { return Inside; });
        }
        void Release()
        {
            std::lock_guard<std::mutex> hold(Guard);
            Open = true;
            Changed.notify_all();
        }
    };
    static Gate* Held;

    void HandleInputByte(std::uint8_t byte) override
    {
        if (byte != kHeldByte || Held == nullptr)
            return TwoWayDevice::HandleInputByte(byte);
        {
            std::unique_lock<std::mutex> hold(Held->Guard);
            Held->Inside = true;
            Held->Changed.notify_all();
            Held->Changed.wait(hold, [] { return Held->Open; });
        }
        Held->Returned = true;
    }
};
HeldDevice::Gate* HeldDevice::Held = nullptr;

// How long a test waits for a call that must not be held up before it calls it a hang.
constexpr auto kHangLimit = std::chrono::seconds(10);

struct HeldInputFixture : InputFixture {
    HeldDevice::Gate Gate;

    void SetUp() override
    {
        InputFixture::SetUp();
        Host.Bind(2, "port.dll", 1);
        HeldDevice::Held = &Gate;
    }
    void TearDown() override
    {
        Gate.Release();
        HeldDevice::Held = nullptr;
        InputFixture::TearDown();
    }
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

TEST_F(HeldInputFixture, AHandlerThatTakesItsTimeHoldsUpNoOtherDevicesInput)
{
    auto held = Make<HeldDevice>(1);
    const auto heldCallback = Host.Callback;
    void* const heldData = Host.CallbackData;
    auto other = Make<TwoWayDevice>(2);
    const auto otherCallback = Host.Callback;
    void* const otherData = Host.CallbackData;

    std::thread heldReader([&] { heldCallback(heldData, HeldDevice::kHeldByte); });
    Gate.WaitUntilInside();
    // The other device's port driver delivers on a thread of its own.
    auto otherDelivery = std::async(std::launch::async, [&] { otherCallback(otherData, 0x41); });
    const bool delivered = otherDelivery.wait_for(kHangLimit) == std::future_status::ready;
    Gate.Release();
    heldReader.join();
    otherDelivery.wait();
    EXPECT_TRUE(delivered) << "the other device's input waited for the held handler";
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Byte, 0x41);
}

TEST_F(HeldInputFixture, DestroyingADeviceWaitsForItsHandler)
{
    auto held = Make<HeldDevice>(1);
    const auto callback = Host.Callback;
    void* const data = Host.CallbackData;
    std::thread reader([&] { callback(data, HeldDevice::kHeldByte); });
    Gate.WaitUntilInside();

    std::atomic<bool> handlerHadReturned{false};
    std::thread done([&] {
        held.reset();
        handlerHadReturned = Gate.Returned.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the destruction begin
    Gate.Release();
    reader.join();
    done.join();
    EXPECT_TRUE(handlerHadReturned) << "the device went while its handler ran";
    callback(data, 0x42);
    EXPECT_THAT(Seen, IsEmpty()) << "input after the destruction is dropped";
}
