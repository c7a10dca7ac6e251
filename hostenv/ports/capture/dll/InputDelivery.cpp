// Input for two-way ports: bytes handed to the port's callback from a thread of the driver's
// own, the way a port driver delivers what it receives.
#include <vector>

#include "hostenv/ports/capture/dll/Driver.h"

namespace capture::dll {
namespace {

struct Delivery {
    std::int32_t Port;
    std::vector<std::uint8_t> Bytes;
    std::int32_t Delivered = 0;
};

// The port's callback when the port is open, two-way and has one; counts the delivery as
// under way until Finish.
bool Begin(Driver& driver, std::int32_t port, portdriver::InputCallbackFn& callback, void*& userData)
{
    LockScope scope(driver.Lock);
    PortState* state = driver.Core.OpenPort(port);
    if (state == nullptr || !state->TwoWay || state->Callback == nullptr)
        return false;
    callback = state->Callback;
    userData = state->UserData;
    ++driver.Delivering[port];
    return true;
}

void Finish(Driver& driver, std::int32_t port)
{
    LockScope scope(driver.Lock);
    --driver.Delivering[port];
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
        callback(userData, byte);
        Finish(driver, delivery->Port);
        ++delivery->Delivered;
    }
    return 0;
}

}  // namespace

std::int32_t DeliverInput(std::int32_t port, const std::uint8_t* data, std::int32_t length)
{
    if (port < 0 || port >= kPortCount || data == nullptr || length <= 0)
        return 0;
    Delivery delivery{port, std::vector<std::uint8_t>(data, data + length)};
    KernelHandle thread(CreateThread(nullptr, 0, DeliveryThread, &delivery, 0, nullptr));
    if (!thread)
        return 0;
    WaitForSingleObject(thread.Get(), INFINITE);
    return delivery.Delivered;
}

void WaitForDeliveries(std::int32_t port)
{
    if (port < 0 || port >= kPortCount)
        return;
    Driver& driver = TheDriver();
    for (;;) {
        {
            LockScope scope(driver.Lock);
            if (driver.Delivering[port] == 0)
                return;
        }
        Sleep(1);
    }
}

}  // namespace capture::dll
