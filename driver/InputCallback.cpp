// The registrations of input targets and the input callback.
#include "driver/InputCallback.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <new>

#include "driver/TDevice.h"
#include "platform/Lock.h"

namespace driver {
namespace {

struct InputTargets {
    platform::Lock Guard;
    std::map<std::uint32_t, TDevice*> Devices;
    std::uint32_t LastToken = 0;
};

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

}  // namespace

std::uint32_t RegisterInputTarget(TDevice& device)
{
    InputTargets& targets = Targets();
    platform::LockScope scope(targets.Guard);
    if (++targets.LastToken == 0)
        ++targets.LastToken;
    targets.Devices[targets.LastToken] = &device;
    return targets.LastToken;
}

void UnregisterInputTarget(std::uint32_t token)
{
    InputTargets* registered = gTargets.load();
    if (token == 0 || registered == nullptr)
        return;
    InputTargets& targets = *registered;
    platform::LockScope scope(targets.Guard);
    targets.Devices.erase(token);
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
        InputTargets& targets = *registered;
        platform::LockScope scope(targets.Guard);
        const auto found = targets.Devices.find(token);
        if (found == targets.Devices.end())
            return;
        TDevice* device = found->second;
        // The error library's calls inside are guarded: a structured exception of them is a
        // C++ exception here, so the scope above is left and nothing reaches the port driver.
        device->CBInputHandler(static_cast<std::uint8_t>(byte & 0xFFu));
    } catch (...) {
    }
}

}  // namespace driver
