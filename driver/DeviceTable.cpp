// The device table's entries, their short lock and the calls in progress on each device.
#include "driver/DeviceTable.h"

#include "platform/Platform.h"

namespace driver {

// One entry: the device, or while Device is null a reservation of InitPrinter's for the device
// number.  Calls and the flags are read and written under the table's lock only.
struct DeviceTable::OpenDevice {
    std::unique_ptr<TDevice> Device;
    std::uint8_t DeviceNumber = 0;
    std::uint32_t Opener = 0;     // the thread that makes the device, or that destroys it
    DeviceCall* Calls = nullptr;  // the calls in progress on the device
    bool Closed = false;          // taken out of the table by Done
    bool Orphaned = false;        // owned by its calls: the last one leaving destroys it
};

DeviceTable::DeviceTable() : Entries(kGrowth) {}

DeviceTable::~DeviceTable() = default;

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
    platform::LockScope scope(Guard);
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
    const std::uint32_t self = platform::CurrentThreadId();
    auto reservation = std::make_unique<OpenDevice>();
    reservation->DeviceNumber = deviceNumber;
    reservation->Opener = self;
    platform::LockScope scope(Guard);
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
    platform::LockScope scope(Guard);
    OpenDevice& open = *Entries[static_cast<std::size_t>(handle)];
    open.Device = std::move(device);
    open.Opener = 0;
}

void DeviceTable::Release(std::int32_t handle) noexcept
{
    std::unique_ptr<OpenDevice> reservation;
    platform::LockScope scope(Guard);
    reservation = std::move(Entries[static_cast<std::size_t>(handle)]);
}

bool DeviceTable::HasCalls(OpenDevice& open)
{
    platform::LockScope scope(Guard);
    return open.Calls != nullptr;
}

bool DeviceTable::HasCallOn(const OpenDevice& open, std::uint32_t thread)
{
    for (const DeviceCall* call = open.Calls; call != nullptr; call = call->Next)
        if (call->Thread == thread)
            return true;
    return false;
}

void DeviceTable::Finish(OpenDevice& open) noexcept
{
    {
        // Marks the thread that destroys the device, so that an InitPrinter of its number from
        // inside the port driver's Close answers at once.
        platform::LockScope scope(Guard);
        open.Opener = platform::CurrentThreadId();
    }
    open.Device.reset();
    std::unique_ptr<OpenDevice> record;
    platform::LockScope scope(Guard);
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
    const std::uint32_t self = platform::CurrentThreadId();
    OpenDevice* open = nullptr;
    {
        platform::LockScope scope(Guard);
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
        while (HasCalls(*open))
            wait();
    } catch (...) {
        // The wait itself raised: the calls still in progress destroy the device.
        bool last = false;
        {
            platform::LockScope scope(Guard);
            open->Orphaned = true;
            last = open->Calls == nullptr;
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
    platform::LockScope scope(Guard);
    emptied.swap(Entries);
    closed.swap(Closing);
}

DeviceCall::DeviceCall(DeviceTable& table, std::int32_t handle) : Table(table), Thread(platform::CurrentThreadId())
{
    platform::LockScope scope(Table.Guard);
    Open = Table.Find(handle);
    if (Open == nullptr)
        return;
    Next = Open->Calls;
    Open->Calls = this;
}

DeviceCall::~DeviceCall()
{
    if (Open == nullptr)
        return;
    bool last = false;
    {
        platform::LockScope scope(Table.Guard);
        DeviceCall** link = &Open->Calls;
        while (*link != this)
            link = &(*link)->Next;
        *link = Next;
        last = Open->Orphaned && Open->Calls == nullptr;
    }
    // The last call on a device whose Done could not wait for it destroys it.
    if (last)
        Table.Finish(*Open);
}

TDevice& DeviceCall::Device() const { return *Open->Device; }

bool DeviceCall::Closed()
{
    platform::LockScope scope(Table.Guard);
    return Open->Closed;
}

}  // namespace driver
