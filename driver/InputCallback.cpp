// The registrations of input targets and the input callback.
#include "driver/InputCallback.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <new>
#include <vector>

#include "diagnostics/ForeignCall.h"
#include "driver/TDevice.h"
#include "platform/Lock.h"
#include "platform/Platform.h"
#include "platform/Threads.h"

namespace driver {
namespace {

// A registered device and the deliveries to it that are under way, each by the mark of the
// port driver's thread that makes it.  Device is null once the registration is being taken
// away: no delivery starts then, and the entry goes when the last one under way has ended (or
// its thread has: a reader ended inside a delivery never comes back to say so).
struct Registration {
    TDevice* Device = nullptr;
    std::vector<platform::ThreadMark> Delivering;
};

// Guard is held only to look a registration up and to count a delivery in or out, never
// while a device handles its byte (the handler calls the error library).
struct InputTargets {
    platform::Lock Guard;
    std::map<std::uint32_t, Registration> Devices;
    std::uint32_t LastToken = 0;
};

// How long an unregistration sleeps between looks at a delivery under way, and how often it
// asks the system whether the threads of those deliveries still run.
constexpr std::uint32_t kDeliveryPollMs = 1;
constexpr std::uint32_t kEndedDeliverySweepMs = 100;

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
    DeliveryPin(InputTargets& targets, std::uint32_t token)
        : Targets(targets), Token(token), Thread(platform::CurrentThreadMark())
    {
        platform::LockScope scope(Targets.Guard);
        const auto found = Targets.Devices.find(Token);
        if (found == Targets.Devices.end() || found->second.Device == nullptr)
            return;
        found->second.Delivering.push_back(Thread);
        Device = found->second.Device;
    }
    ~DeliveryPin()
    {
        if (Device == nullptr)
            return;
        platform::LockScope scope(Targets.Guard);
        auto& delivering = Targets.Devices.find(Token)->second.Delivering;
        // None when a waiting unregistration took this thread for ended.
        const auto own = std::find_if(delivering.begin(), delivering.end(), [this](const platform::ThreadMark& mark) {
            return mark.Token == Thread.Token;
        });
        if (own != delivering.end()) {
            *own = delivering.back();
            delivering.pop_back();
        }
    }
    DeliveryPin(const DeliveryPin&) = delete;
    DeliveryPin& operator=(const DeliveryPin&) = delete;

    TDevice* Target() const { return Device; }

private:
    InputTargets& Targets;
    const std::uint32_t Token;
    const platform::ThreadMark Thread;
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
    if (!found->second.Delivering.empty())
        return false;
    targets.Devices.erase(found);
    return true;
}

// Forgets the deliveries to a registration whose threads have ended; the system is asked
// outside the lock.
void DropDeliveriesOfEndedThreads(InputTargets& targets, std::uint32_t token)
{
    std::vector<platform::ThreadMark> delivering;
    {
        platform::LockScope scope(targets.Guard);
        const auto found = targets.Devices.find(token);
        if (found == targets.Devices.end())
            return;
        delivering = found->second.Delivering;
    }
    const std::vector<platform::ThreadMark> ended = platform::EndedThreads(std::move(delivering));
    if (ended.empty())
        return;
    platform::LockScope scope(targets.Guard);
    const auto found = targets.Devices.find(token);
    if (found != targets.Devices.end())
        platform::RemoveMarks(found->second.Delivering, ended);
}

}  // namespace

std::uint32_t RegisterInputTarget(TDevice& device)
{
    InputTargets& targets = Targets();
    platform::LockScope scope(targets.Guard);
    if (++targets.LastToken == 0)
        ++targets.LastToken;
    targets.Devices[targets.LastToken] = Registration{&device, {}};
    return targets.LastToken;
}

void UnregisterInputTarget(std::uint32_t token)
{
    InputTargets* registered = gTargets.load();
    if (token == 0 || registered == nullptr)
        return;
    std::uint32_t lastSweep = platform::TickCount();
    while (!Withdraw(*registered, token)) {
        platform::Sleep(kDeliveryPollMs);
        if (platform::TickCount() - lastSweep >= kEndedDeliverySweepMs) {
            try {
                DropDeliveriesOfEndedThreads(*registered, token);
            } catch (const std::bad_alloc&) {
                // No room to look this time; the next sweep looks again.
            }
            lastSweep = platform::TickCount();
        }
    }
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
