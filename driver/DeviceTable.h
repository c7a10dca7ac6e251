// The device table: printer handles to the devices it owns.  Entry 0 is never used; a new
// device takes the lowest empty entry from 1, and the table grows by 8 entries when all are
// taken.  It never shrinks while the library is loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/TDevice.h"

namespace driver {

class DeviceTable {
public:
    static constexpr std::int32_t kGrowth = 8;

    DeviceTable() : Entries(kGrowth) {}

    std::int32_t LastIndex() const { return static_cast<std::int32_t>(Entries.size()) - 1; }
    std::int32_t Length() const { return static_cast<std::int32_t>(Entries.size()); }

    bool IsOccupied(std::int32_t handle) const
    {
        return handle > 0 && handle <= LastIndex() && Entries[static_cast<std::size_t>(handle)] != nullptr;
    }
    TDevice& At(std::int32_t handle) const { return *Entries[static_cast<std::size_t>(handle)]; }

    // The lowest empty entry from 1, growing the table when every entry is taken.
    std::int32_t AllocateSlot();
    void Store(std::int32_t handle, std::unique_ptr<TDevice> device)
    {
        Entries[static_cast<std::size_t>(handle)] = std::move(device);
    }
    std::unique_ptr<TDevice> Take(std::int32_t handle) { return std::move(Entries[static_cast<std::size_t>(handle)]); }

    // Empties the table to length 0 and gives its memory back (after every device has been
    // closed).
    void Clear() { std::vector<std::unique_ptr<TDevice>>().swap(Entries); }

private:
    std::vector<std::unique_ptr<TDevice>> Entries;
};

}  // namespace driver
