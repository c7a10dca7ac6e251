// What the port drivers' exports share: the reservation of a port index while an open is under
// way, and the look-up of a handle's port for one export.  Windows code only, header-only.
#pragma once

#include <cstdint>
#include <memory>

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

}  // namespace portdriver::win32
