// The device table's entries, their short lock and the calls in progress on each device.
#include "driver/DeviceTable.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/Threads.h"

namespace driver {

// One entry: the device, or while Device is null a reservation of InitPrinter's for the device
// number.  Calls and the flags are read and written under the table's lock only.
struct DeviceTable::OpenDevice {
    std::unique_ptr<TDevice> Device;
    std::uint8_t DeviceNumber = 0;
    std::uint32_t Opener = 0;        // the token of the thread that makes or destroys the device
    std::vector<CallRecord> Calls;  // the calls in progress on the device
    bool Closed = false;          // taken out of the table by Done
    bool Orphaned = false;        // owned by its calls: the last one leaving destroys it
};

DeviceTable::DeviceTable() : Entries(kGrowth) {}

DeviceTable::~DeviceTable() = default;

bool DeviceTable::EmptyNow()
{
    platform::SpinLockScope scope(Guard);
    return Closing.empty() && std::all_of(Entries.begin(), Entries.end(),
                                          [](const std::unique_ptr<OpenDevice>& entry) { return entry == nullptr; });
}

DeviceTable::OpenDevice* DeviceTable::Find(std::int32_t handle) const
{
    if (handle <= 0 || handle > LastIndex())
        return nullptr;
    OpenDevice* open = Entries[static_cast<std::size_t>(handle)].get();
    return open != nullptr && open->Device != nullptr ? open : nullptr;
}

bool DeviceTable::IsOccupied(std::int32_t handle) const { return Find(handle) != nullptr; }

TDevice& DeviceTable::At(std::int32_t handle) const { return *Entries[static_cast<std::size_t>(handle)]->Device; }

std::int32_t DeviceTable::LastIndexNow()
{
    platform::SpinLockScope scope(Guard);
    return LastIndex();
}

std::int32_t DeviceTable::AllocateSlot()
{
    std::int32_t i = 1;
    while (i <= LastIndex() && Entries[static_cast<std::size_t>(i)] != nullptr)
        ++i;
    if (i > LastIndex())
        Entries.resize(Entries.size() + kGrowth);
    return i;
}

DeviceTable::Lookup DeviceTable::FindOrReserve(std::uint8_t deviceNumber, std::int32_t& handle)
{
    const std::uint32_t self = platform::CurrentThreadToken();
    auto reservation = std::make_unique<OpenDevice>();
    reservation->DeviceNumber = deviceNumber;
    reservation->Opener = self;
    platform::SpinLockScope scope(Guard);
    for (std::int32_t i = 1; i <= LastIndex(); ++i) {
        const OpenDevice* open = Entries[static_cast<std::size_t>(i)].get();
        if (open == nullptr || open->DeviceNumber != deviceNumber)
            continue;
        if (open->Device != nullptr) {
            handle = i;
            return Lookup::Found;
        }
        return open->Opener == self ? Lookup::OwnOpening : Lookup::Busy;
    }
    for (const auto& closing : Closing)
        if (closing->DeviceNumber == deviceNumber)
            return closing->Opener == self || HasCallOn(*closing, self) ? Lookup::OwnOpening : Lookup::Busy;
    handle = AllocateSlot();
    Entries[static_cast<std::size_t>(handle)] = std::move(reservation);
    return Lookup::Reserved;
}

void DeviceTable::Fill(std::int32_t handle, std::unique_ptr<TDevice> device)
{
    platform::SpinLockScope scope(Guard);
    OpenDevice& open = *Entries[static_cast<std::size_t>(handle)];
    open.Device = std::move(device);
    open.Opener = 0;
}

void DeviceTable::Release(std::int32_t handle) noexcept
{
    std::unique_ptr<OpenDevice> reservation;
    platform::SpinLockScope scope(Guard);
    reservation = std::move(Entries[static_cast<std::size_t>(handle)]);
}

bool DeviceTable::HasCalls(OpenDevice& open)
{
    platform::SpinLockScope scope(Guard);
    return !open.Calls.empty();
}

bool DeviceTable::HasCallOn(const OpenDevice& open, std::uint32_t token)
{
    return std::any_of(open.Calls.begin(), open.Calls.end(),
                       [token](const CallRecord& call) { return call.Token == token; });
}

void DeviceTable::DropCallsOfEndedThreads(OpenDevice& open)
{
    std::vector<CallRecord> calls;
    {
        platform::SpinLockScope scope(Guard);
        calls = open.Calls;
    }
    // The system is asked outside the lock; a call that has left meanwhile is simply not
    // found again.
    const std::vector<CallRecord> ended = platform::EndedThreads(std::move(calls));
    if (ended.empty())
        return;
    platform::SpinLockScope scope(Guard);
    platform::RemoveMarks(open.Calls, ended);
}

void DeviceTable::Finish(OpenDevice& open) noexcept
{
    {
        // Marks the thread that destroys the device, so that an InitPrinter of its number from
        // inside the port driver's Close answers at once.
        platform::SpinLockScope scope(Guard);
        open.Opener = platform::CurrentThreadToken();
    }
    open.Device.reset();
    std::unique_ptr<OpenDevice> record;
    platform::SpinLockScope scope(Guard);
    for (auto& closing : Closing)
        if (closing.get() == &open) {
            record = std::move(closing);
            closing = std::move(Closing.back());
            Closing.pop_back();
            break;
        }
}

void DeviceTable::Close(std::int32_t handle, bool waitForCalls, void (*wait)())
{
    const std::uint32_t self = platform::CurrentThreadToken();
    OpenDevice* open = nullptr;
    {
        platform::SpinLockScope scope(Guard);
        if (Find(handle) == nullptr)
            return;
        // Room for the record first: the push cannot fail once the entry is emptied.
        Closing.reserve(Closing.size() + 1);
        open = Entries[static_cast<std::size_t>(handle)].get();
        Closing.push_back(std::move(Entries[static_cast<std::size_t>(handle)]));
        open->Closed = true;
        if (HasCallOn(*open, self)) {
            open->Orphaned = true;
            return;
        }
    }
    if (!waitForCalls) {
        // At unload: a thread still inside an export then faults, as in any library freed
        // under it.
        Finish(*open);
        return;
    }
    try {
        std::uint32_t lastSweep = platform::TickCount();
        while (HasCalls(*open)) {
            wait();
            if (platform::TickCount() - lastSweep >= kEndedCallSweepMs) {
                DropCallsOfEndedThreads(*open);
                lastSweep = platform::TickCount();
            }
        }
    } catch (...) {
        // The wait itself raised: the calls still in progress destroy the device.
        bool last = false;
        {
            platform::SpinLockScope scope(Guard);
            open->Orphaned = true;
            last = open->Calls.empty();
        }
        if (last)
            Finish(*open);
        throw;
    }
    Finish(*open);
}

void DeviceTable::Clear()
{
    std::vector<std::unique_ptr<OpenDevice>> emptied;
    std::vector<std::unique_ptr<OpenDevice>> closed;
    platform::SpinLockScope scope(Guard);
    emptied.swap(Entries);
    closed.swap(Closing);
}

DeviceCall::DeviceCall(DeviceTable& table, std::int32_t handle)
    : Table(table), Mark(platform::CurrentThreadMark())
{
    platform::SpinLockScope scope(Table.Guard);
    DeviceTable::OpenDevice* open = Table.Find(handle);
    if (open == nullptr)
        return;
    open->Calls.push_back(Mark);
    Open = open;
}

DeviceCall::~DeviceCall()
{
    if (Open == nullptr)
        return;
    bool last = false;
    {
        platform::SpinLockScope scope(Table.Guard);
        auto& calls = Open->Calls;
        // The latest call of this thread (one thread's calls nest); none when a waiting Done
        // took this thread for ended.
        const auto found = std::find_if(calls.rbegin(), calls.rend(),
                                        [this](const DeviceTable::CallRecord& call) { return call.Token == Mark.Token; });
        if (found != calls.rend()) {
            *found = calls.back();
            calls.pop_back();
        }
        last = Open->Orphaned && calls.empty();
    }
    // The last call on a device whose Done could not wait for it destroys it.
    if (last)
        Table.Finish(*Open);
}

TDevice& DeviceCall::Device() const { return *Open->Device; }

bool DeviceCall::Closed()
{
    platform::SpinLockScope scope(Table.Guard);
    return Open->Closed;
}

}  // namespace driver
