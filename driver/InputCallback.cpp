// The registrations of input targets and the input callback.
#include "driver/InputCallback.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <new>

#include "diagnostics/ForeignCall.h"
#include "driver/TDevice.h"
#include "platform/Lock.h"
#include "platform/Platform.h"

namespace driver {
namespace {

// A registered device and the deliveries to it that are under way.  Device is null once the
// registration is being taken away: no delivery starts then, and the entry goes when the last
// one under way has ended.
struct Registration {
    TDevice* Device = nullptr;
    std::uint32_t Delivering = 0;
};

// Guard is held only to look a registration up and to count a delivery in or out, never
// while a device handles its byte (the handler calls the error library).
struct InputTargets {
    platform::Lock Guard;
    std::map<std::uint32_t, Registration> Devices;
    std::uint32_t LastToken = 0;
};

// How long an unregistration sleeps between looks at a delivery under way.
constexpr std::uint32_t kDeliveryPollMs = 1;

// Made on first use in static storage, destroyed at unload once every port is closed; at
// process exit it stays, as a port driver's thread may still call in then.
alignas(InputTargets) unsigned char gTargetsStorage[sizeof(InputTargets)];
std::atomic<InputTargets*> gTargets{nullptr};

InputTargets& Targets()
{
    InputTargets* targets = gTargets.load();
    if (targets != nullptr)
        return *targets;
    // The first registration comes from InitPrinter, which the host never runs beside another
    // entry point; input callbacks only come for registered devices.
    targets = new (gTargetsStorage) InputTargets;
    gTargets.store(targets);
    return *targets;
}

// The device a registration names, counted as in delivery until the pin goes (by return or
// by unwinding).
class DeliveryPin {
public:
    DeliveryPin(InputTargets& targets, std::uint32_t token) : Targets(targets), Token(token)
    {
        platform::LockScope scope(Targets.Guard);
        const auto found = Targets.Devices.find(Token);
        if (found == Targets.Devices.end() || found->second.Device == nullptr)
            return;
        ++found->second.Delivering;
        Device = found->second.Device;
    }
    ~DeliveryPin()
    {
        if (Device == nullptr)
            return;
        platform::LockScope scope(Targets.Guard);
        --Targets.Devices.find(Token)->second.Delivering;
    }
    DeliveryPin(const DeliveryPin&) = delete;
    DeliveryPin& operator=(const DeliveryPin&) = delete;

    TDevice* Target() const { return Device; }

private:
    InputTargets& Targets;
    const std::uint32_t Token;
    TDevice* Device = nullptr;
};

// Closes a registration to new deliveries; true once it is gone (no delivery to it under way).
bool Withdraw(InputTargets& targets, std::uint32_t token)
{
    platform::LockScope scope(targets.Guard);
    const auto found = targets.Devices.find(token);
    if (found == targets.Devices.end())
        return true;
    found->second.Device = nullptr;
    if (found->second.Delivering != 0)
        return false;
    targets.Devices.erase(found);
    return true;
}

}  // namespace

std::uint32_t RegisterInputTarget(TDevice& device)
{
    InputTargets& targets = Targets();
    platform::LockScope scope(targets.Guard);
    if (++targets.LastToken == 0)
        ++targets.LastToken;
    targets.Devices[targets.LastToken] = Registration{&device, 0};
    return targets.LastToken;
}

void UnregisterInputTarget(std::uint32_t token)
{
    InputTargets* registered = gTargets.load();
    if (token == 0 || registered == nullptr)
        return;
    while (!Withdraw(*registered, token))
        platform::Sleep(kDeliveryPollMs);
}

void* InputUserData(std::uint32_t token) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(token)); }

void ReleaseInputTargets()
{
    InputTargets* targets = gTargets.exchange(nullptr);
    if (targets != nullptr)
        targets->~InputTargets();
}

// The port driver's input callback: one received byte for the device its user data names.
void SP_STDCALL InputCallback(void* userData, std::uint32_t byte)
{
    const auto token = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(userData));
    try {
        InputTargets* registered = gTargets.load();
        if (registered == nullptr)
            return;
        const DeliveryPin pin(*registered, token);
        TDevice* device = pin.Target();
        if (device == nullptr)
            return;
        // The handler lets no C++ exception out and its error-library calls are guarded each;
        // the guard here turns a structured exception that still comes out of it into
        // unwinding, so the pin is taken away and nothing reaches the port driver.
        diagnostics::Foreign([device, byte] { device->CBInputHandler(static_cast<std::uint8_t>(byte & 0xFFu)); });
    } catch (...) {
    }
}

}  // namespace driver
