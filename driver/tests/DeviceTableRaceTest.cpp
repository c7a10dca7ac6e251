// The device table under threads: a Done that arrives while other threads' calls register and
// leave destroys the device only once no call is in progress on it, and no call ever finds a
// device that is being or has been destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "driver/DeviceTable.h"
#include "tests/support/FakeErrorLibrary.h"

using driver::DeviceCall;
using driver::DeviceTable;

namespace {

constexpr std::uint32_t kAlive = 0xA11FE;
constexpr std::uint32_t kDestroyed = 0xDEAD;

// A device that counts the calls inside it and tells whether it was destroyed under one.
struct CountedDevice : driver::TDevice {
    explicit CountedDevice(std::atomic<int>& destroyedUnderACall) : DestroyedUnderACall(destroyedUnderACall)
    {
        PortHandle = 1;
    }
    ~CountedDevice() override
    {
        if (Inside.load() != 0)
            DestroyedUnderACall.fetch_add(1);
        State.store(kDestroyed);
    }
    std::atomic<std::uint32_t> State{kAlive};
    std::atomic<int> Inside{0};
    std::atomic<int>& DestroyedUnderACall;
};

void YieldWhileWaiting() { std::this_thread::yield(); }

TEST(DeviceTableRaceTest, DoneWhileCallsRegisterDestroysTheDeviceOnlyAfterTheLastCall)
{
    testing_support::FakeErrorLibrary lib;
    DeviceTable table;
    constexpr int kCallers = 4;
    constexpr int kOpens = 300;
    std::atomic<bool> stop{false};
    std::atomic<int> destroyedUnderACall{0};
    std::atomic<int> foundDestroyed{0};
    std::atomic<long> callsOnADevice{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t)
        callers.emplace_back([&] {
            while (!stop.load()) {
                // Handle 1 is the device being opened and closed; 2 stays empty.
                for (std::int32_t handle = 1; handle <= 2; ++handle) {
                    const DeviceCall call(table, handle);
                    if (!call)
                        continue;
                    auto& device = static_cast<CountedDevice&>(call.Device());
                    device.Inside.fetch_add(1);
                    for (int look = 0; look < 16; ++look)
                        if (device.State.load() != kAlive) {
                            foundDestroyed.fetch_add(1);
                            break;
                        }
                    device.Inside.fetch_sub(1);
                    callsOnADevice.fetch_add(1);
                }
            }
        });
    int opened = 0;
    for (int round = 0; round < kOpens; ++round) {
        std::int32_t handle = 0;
        DeviceTable::Lookup lookup;
        while ((lookup = table.FindOrReserve(1, handle)) == DeviceTable::Lookup::Busy)
            std::this_thread::yield();
        ASSERT_EQ(lookup, DeviceTable::Lookup::Reserved) << "round " << round;
        ASSERT_EQ(handle, 1);
        table.Fill(handle, std::make_unique<CountedDevice>(destroyedUnderACall));
        ++opened;
        std::this_thread::yield();
        table.Close(handle, true, YieldWhileWaiting);
    }
    stop.store(true);
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(opened, kOpens);
    EXPECT_EQ(destroyedUnderACall.load(), 0) << "Done destroyed a device with a call in progress";
    EXPECT_EQ(foundDestroyed.load(), 0) << "a call found a destroyed device";
    EXPECT_GT(callsOnADevice.load(), 0) << "no call ever met an open device: the race was not run";
    EXPECT_TRUE(table.EmptyNow());
    table.Clear();
}

}  // namespace
