// Input for two-way ports: bytes handed to the port's callback from a thread of the driver's
// own, the way a port driver delivers what it receives.  The callback runs with no lock held
// and under the structured-exception guard: a callback that raises loses that byte and gets no
// more input (dropped as if the host had set none), the raise is logged for the port and
// reported once to the error library, and the rest of that delivery is not made.
#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "hostenv/ports/capture/dll/Driver.h"
#include "hostenv/ports/common/win32/InputDelivery.h"
#include "hostenv/ports/common/win32/WorkerThread.h"

namespace capture::dll {
namespace {

using platform::win32::HeldSection;
using platform::win32::KernelHandle;

struct Delivery {
    std::int32_t Port;
    std::vector<std::uint8_t> Bytes;
    std::int32_t Delivered = 0;
};

// The port's callback when the port is open, two-way and has one; counts the calling thread's
// delivery as under way until Finish.
bool Begin(Driver& driver, std::int32_t port, portdriver::InputCallbackFn& callback, void*& userData)
{
    HeldSection scope(driver.Lock);
    PortState* state = driver.Core.OpenPort(port);
    if (state == nullptr || !state->TwoWay || state->Callback == nullptr)
        return false;
    try {
        driver.Delivering[port].push_back(GetCurrentThreadId());
    } catch (const std::bad_alloc&) {
        return false;
    }
    callback = state->Callback;
    userData = state->UserData;
    return true;
}

// Ends the calling thread's delivery; a callback that raised is logged for the port and
// dropped (unless the host has set another meanwhile), and true answered.
bool Finish(Driver& driver, std::int32_t port, std::uint8_t byte, portdriver::InputCallbackFn callback,
            void* userData, const portdriver::win32::InputCallOutcome& outcome)
{
    HeldSection scope(driver.Lock);
    std::vector<DWORD>& threads = driver.Delivering[port];
    threads.erase(std::find(threads.begin(), threads.end(), GetCurrentThreadId()));
    if (!outcome.Raised)
        return false;
    PortState* state = driver.Core.OpenPort(port);
    if (state != nullptr && state->Callback == callback && state->UserData == userData) {
        state->Callback = nullptr;
        state->UserData = nullptr;
    }
    char line[96];
    std::snprintf(line, sizeof line, "InputCallback(%d, 0x%02X) raised 0x%08lX at 0x%08lX", static_cast<int>(port),
                  static_cast<unsigned>(byte), static_cast<unsigned long>(outcome.Code),
                  static_cast<unsigned long>(outcome.Address));
    try {
        driver.Core.LogCall(port, line);
    } catch (const std::bad_alloc&) {
    }
    return true;
}

DWORD WINAPI DeliveryThread(void* parameter)
{
    auto* delivery = static_cast<Delivery*>(parameter);
    Driver& driver = TheDriver();
    for (const std::uint8_t byte : delivery->Bytes) {
        portdriver::InputCallbackFn callback = nullptr;
        void* userData = nullptr;
        if (!Begin(driver, delivery->Port, callback, userData))
            break;
        const portdriver::win32::InputCallOutcome outcome = portdriver::win32::CallInputCallback(callback, userData, byte);
        const bool dropped = Finish(driver, delivery->Port, byte, callback, userData, outcome);
        ++delivery->Delivered;
        if (dropped) {
            char label[32];
            std::snprintf(label, sizeof label, "Capture port %d", static_cast<int>(delivery->Port));
            portdriver::win32::ReportCallbackRaised(label, outcome);
            break;
        }
    }
    return 0;
}

// Deliveries to a port under way on threads other than the caller's.
bool OthersDelivering(Driver& driver, std::int32_t port)
{
    HeldSection scope(driver.Lock);
    const std::vector<DWORD>& threads = driver.Delivering[port];
    const DWORD self = GetCurrentThreadId();
    return std::any_of(threads.begin(), threads.end(), [self](DWORD thread) { return thread != self; });
}

}  // namespace

std::int32_t DeliverInput(std::int32_t port, const std::uint8_t* data, std::int32_t length)
{
    if (port < 0 || port >= kPortCount || data == nullptr || length <= 0)
        return 0;
    Delivery delivery{port, std::vector<std::uint8_t>(data, data + length)};
    DWORD id = 0;
    KernelHandle thread(CreateThread(nullptr, portdriver::win32::kPortThreadStack, DeliveryThread, &delivery,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, &id));
    if (!thread)
        return 0;
    WaitForSingleObject(thread.Get(), INFINITE);
    // A thread that the callback ended (ExitThread) never finished its delivery: it no longer
    // counts as under way, so that Close does not wait for it.
    {
        Driver& driver = TheDriver();
        HeldSection scope(driver.Lock);
        std::vector<DWORD>& threads = driver.Delivering[port];
        threads.erase(std::remove(threads.begin(), threads.end(), id), threads.end());
    }
    return delivery.Delivered;
}

void WaitForDeliveries(std::int32_t port)
{
    if (port < 0 || port >= kPortCount)
        return;
    Driver& driver = TheDriver();
    while (OthersDelivering(driver, port))
        Sleep(1);
}

}  // namespace capture::dll
