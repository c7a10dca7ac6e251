// The input callback's delivery shared by SERIAL.DLL and NETPORT.DLL, driven by test threads in
// place of a reader: a callback that raises, closing while a call is under way (from another
// thread and from inside the callback), and readers that deliver at the same time.  Windows
// tests only.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "hostenv/ports/common/tests/win32/InputCollector.h"
#include "hostenv/ports/common/win32/InputDelivery.h"
#include "hostenv/ports/common/win32/WorkerThread.h"
#include "tests/support/TestThread.h"

namespace portdriver::testing {
namespace {

using portdriver::win32::InputDelivery;
using testing_support::TestThread;

constexpr DWORD kHangLimitMs = 10000;

// A raising callback loses its byte and gets no more: the delivery stops there, with the rest
// kept, until the host sets a callback again.
TEST(InputDeliveryTest, ACallbackThatRaisesIsDroppedUntilSetAgain)
{
    InputDelivery delivery;
    ASSERT_TRUE(delivery.Valid());
    InputCollector collector;
    collector.FailOn('X', CallbackFault::RaiseException);
    collector.FailOn('Y', CallbackFault::AccessViolation);
    delivery.SetCallback(&InputCollector::Receive, &collector);
    const Bytes bytes = {'a', 'X', 'b', 'Y', 'c'};
    std::size_t at = 0;
    EXPECT_TRUE(delivery.Deliver(bytes.data(), bytes.size(), at));
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(WaitForSingleObject(delivery.Ready(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "still ready";
    delivery.SetCallback(&InputCollector::Receive, &collector);
    EXPECT_TRUE(delivery.Deliver(bytes.data(), bytes.size(), at));
    EXPECT_EQ(at, 4u);
    delivery.SetCallback(&InputCollector::Receive, &collector);
    EXPECT_TRUE(delivery.Deliver(bytes.data(), bytes.size(), at));
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(ToHex(collector.Received()), ToHex(bytes));
}

// A callback that ends its thread (ExitThread): a close on another thread does not wait for
// that call for ever.
TEST(InputDeliveryTest, CloseDoesNotWaitForACallWhoseThreadEnded)
{
    InputDelivery delivery;
    InputCollector collector;
    collector.FailOn('Z', CallbackFault::EndThread);
    delivery.SetCallback(&InputCollector::Receive, &collector);
    const Bytes bytes = {'Z', 'a'};
    std::size_t at = 0;
    TestThread reader([&] { delivery.Deliver(bytes.data(), bytes.size(), at); });
    ASSERT_TRUE(reader.JoinWithin(kHangLimitMs));
    TestThread closer([&] { delivery.BeginClose(); });
    EXPECT_TRUE(closer.JoinWithin(kHangLimitMs)) << "BeginClose waited for a call whose thread ended";
    EXPECT_EQ(collector.Count(), 1u);
}

// A callback that stays inside until released; it may close the delivery from inside.
struct HeldCallback {
    InputDelivery* Delivery = nullptr;
    HANDLE Inside = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE Release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool CloseFromInside = false;
    std::atomic<bool> Returned{false};
    std::atomic<int> Calls{0};

    ~HeldCallback()
    {
        CloseHandle(Inside);
        CloseHandle(Release);
    }
    static void SP_STDCALL Receive(void* userData, std::uint32_t)
    {
        auto* self = static_cast<HeldCallback*>(userData);
        ++self->Calls;
        if (self->CloseFromInside) {
            self->Delivery->BeginClose();
            return;
        }
        SetEvent(self->Inside);
        WaitForSingleObject(self->Release, INFINITE);
        self->Returned = true;
    }
};

TEST(InputDeliveryTest, CloseOnAnotherThreadWaitsForTheCallUnderWayAndThenNoneCome)
{
    InputDelivery delivery;
    HeldCallback held;
    held.Delivery = &delivery;
    delivery.SetCallback(&HeldCallback::Receive, &held);
    const std::uint8_t bytes[] = {1, 2, 3};
    std::size_t at = 0;
    bool reading = true;
    TestThread reader([&] { reading = delivery.Deliver(bytes, sizeof bytes, at); });
    ASSERT_EQ(WaitForSingleObject(held.Inside, kHangLimitMs), WAIT_OBJECT_0);

    bool returnedFirst = false;
    TestThread closer([&] {
        delivery.BeginClose();
        returnedFirst = held.Returned;
    });
    Sleep(50);  // let the close begin
    SetEvent(held.Release);
    ASSERT_TRUE(closer.JoinWithin(kHangLimitMs));
    ASSERT_TRUE(reader.JoinWithin(kHangLimitMs));
    EXPECT_TRUE(returnedFirst) << "BeginClose returned while the callback ran";
    EXPECT_FALSE(reading) << "the delivery saw the close";
    EXPECT_EQ(held.Calls, 1) << "no call after the close";
}

TEST(InputDeliveryTest, CloseFromInsideTheCallbackDoesNotWaitForItself)
{
    InputDelivery delivery;
    HeldCallback held;
    held.Delivery = &delivery;
    held.CloseFromInside = true;
    delivery.SetCallback(&HeldCallback::Receive, &held);
    const std::uint8_t bytes[] = {1, 2, 3};
    std::size_t at = 0;
    bool reading = true;
    TestThread reader([&] { reading = delivery.Deliver(bytes, sizeof bytes, at); });
    ASSERT_TRUE(reader.JoinWithin(kHangLimitMs)) << "the close inside the callback waited for itself";
    EXPECT_FALSE(reading);
    EXPECT_EQ(held.Calls, 1);
}

// A two-way port as the drivers close one: the delivery's close, then the reader's join.
struct ClosingPort {
    InputDelivery Delivery;
    portdriver::win32::WorkerThread Reader;
    ClosingPort* Other = nullptr;
    HANDLE Inside = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE ClosedOther = CreateEventA(nullptr, TRUE, FALSE, nullptr);

    ~ClosingPort()
    {
        CloseHandle(Inside);
        CloseHandle(ClosedOther);
    }
    void Close()
    {
        Delivery.BeginClose();
        Reader.Join();
    }
    // The callback: once the other port's callback is inside too, closes the other port.
    static void SP_STDCALL Receive(void* userData, std::uint32_t)
    {
        auto* self = static_cast<ClosingPort*>(userData);
        SetEvent(self->Inside);
        WaitForSingleObject(self->Other->Inside, kHangLimitMs);
        self->Other->Close();
        SetEvent(self->ClosedOther);
    }
};

TEST(InputDeliveryTest, TwoPortsWhoseCallbacksCloseEachOtherBothClose)
{
    // Left to the process on failure: their readers are then stuck inside.
    auto* ports = new ClosingPort[2];
    ports[0].Other = &ports[1];
    ports[1].Other = &ports[0];
    static const std::uint8_t kByte[] = {0x42};
    for (ClosingPort& port : {std::ref(ports[0]), std::ref(ports[1])}) {
        port.Delivery.SetCallback(&ClosingPort::Receive, &port);
        ASSERT_TRUE(port.Reader.Start([&port] {
            std::size_t at = 0;
            port.Delivery.Deliver(kByte, sizeof kByte, at);
        }));
    }
    const HANDLE closed[] = {ports[0].ClosedOther, ports[1].ClosedOther};
    ASSERT_EQ(WaitForMultipleObjects(2, closed, TRUE, kHangLimitMs), WAIT_OBJECT_0)
        << "the callbacks' closes wait for each other";
    for (int i = 0; i < 2; ++i) {
        TestThread closer([&ports, i] { ports[i].Close(); });
        ASSERT_TRUE(closer.JoinWithin(kHangLimitMs)) << "port " << i << " no longer closes";
    }
    delete[] ports;
}

// Counts how many calls are inside at once.
struct OverlapCounter {
    std::atomic<int> Inside{0};
    std::atomic<int> MostInside{0};
    std::atomic<int> Calls{0};

    static void SP_STDCALL Receive(void* userData, std::uint32_t)
    {
        auto* self = static_cast<OverlapCounter*>(userData);
        const int now = ++self->Inside;
        int most = self->MostInside;
        while (now > most && !self->MostInside.compare_exchange_weak(most, now)) {
        }
        ++self->Calls;
        SwitchToThread();  // room for the other reader to come in, if it could
        --self->Inside;
    }
};

TEST(InputDeliveryTest, ReadersThatDeliverAtTheSameTimeCallOneAtATime)
{
    InputDelivery delivery;
    OverlapCounter counter;
    delivery.SetCallback(&OverlapCounter::Receive, &counter);
    const std::vector<std::uint8_t> bytes(2000, 0x55);
    std::size_t at[2] = {0, 0};
    {
        TestThread first([&] { delivery.Deliver(bytes.data(), bytes.size(), at[0]); });
        TestThread second([&] { delivery.Deliver(bytes.data(), bytes.size(), at[1]); });
        ASSERT_TRUE(first.JoinWithin(kHangLimitMs));
        ASSERT_TRUE(second.JoinWithin(kHangLimitMs));
    }
    EXPECT_EQ(counter.Calls, 4000);
    EXPECT_EQ(counter.MostInside, 1);
}

}  // namespace
}  // namespace portdriver::testing
