// What the port drivers' exports share: the reservation of a port index while an open is under
// way, and the look-up of a handle's port for one export.  Windows code only, header-only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "abi/PString.h"
#include "abi/Stdcall.h"

namespace portdriver::win32 {

// Keeps a port index of table reserved until the open has succeeded (Keep) or has failed.
template <typename Table>
class Reservation {
public:
    Reservation(Table& table, std::uint8_t index) : table_(table), index_(index), held_(table.Reserve(index)) {}
    ~Reservation()
    {
        if (held_)
            table_.Unreserve(index_);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    bool Held() const noexcept { return held_; }
    void Keep() noexcept { held_ = false; }

private:
    Table& table_;
    std::uint8_t index_;
    bool held_;
};

// Runs action on the port of handle; answers fallback for an unknown handle or a failure.
template <typename Table, typename Result, typename Action>
Result WithPort(Table& table, std::int32_t handle, Result fallback, Action action) noexcept
{
    try {
        const auto port = table.Find(handle);
        return port ? action(*port) : fallback;
    } catch (...) {
        return fallback;
    }
}

template <typename Table, typename Action>
void WithPort(Table& table, std::int32_t handle, Action action) noexcept
{
    try {
        if (const auto port = table.Find(handle))
            action(*port);
    } catch (...) {
    }
}

// GetHandleString: the port's Describe() as a pstr into buffer, cut to maximum (at most 255;
// below 0 as 0); 0, buffer untouched, for an unknown handle or a null buffer.  The host's
// buffer is written once the port is let go.
template <typename Table>
Bool8 StoreHandleString(Table& table, std::int32_t handle, std::uint8_t* buffer, std::int32_t maximum) noexcept
{
    if (buffer == nullptr)
        return 0;
    std::string text;
    if (!WithPort(table, handle, false, [&text](auto& port) {
            text = port.Describe();
            return true;
        }))
        return 0;
    const std::int32_t limit = std::clamp<std::int32_t>(maximum, 0, static_cast<std::int32_t>(kPStringMax));
    StorePString(buffer, text, static_cast<std::size_t>(limit));
    return 1;
}

}  // namespace portdriver::win32
