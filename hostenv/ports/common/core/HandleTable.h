// The open ports by index, found by handle.  Platform-free: the lock type comes from the
// caller (a Windows critical section in the DLL, a standard mutex in native tests).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "hostenv/ports/common/core/PortHandle.h"

namespace portdriver {

// One entry per port index.  Opening is two steps: Reserve (fails while the index is open or
// being opened, so that two opens of one port never both reach the device), then Install with
// the open port, or Unreserve when the open failed.  Lock needs Enter() and Leave().
template <typename PortType, typename Lock>
class HandleTable {
public:
    bool Reserve(std::uint8_t index)
    {
        Guard guard(lock_);
        Slot& slot = slots_[index];
        if (slot.Reserved)
            return false;
        slot.Reserved = true;
        return true;
    }

    void Unreserve(std::uint8_t index)
    {
        Guard guard(lock_);
        Slot& slot = slots_[index];
        if (!slot.Open)
            slot.Reserved = false;
    }

    // Answers the new handle of the reserved index.
    std::int32_t Install(std::uint8_t index, std::shared_ptr<PortType> port)
    {
        Guard guard(lock_);
        Slot& slot = slots_[index];
        slot.Generation = NextGeneration(slot.Generation);
        slot.Open = std::move(port);
        slot.Reserved = true;
        return EncodePortHandle(index, slot.Generation);
    }

    // The open port of a handle; null for a negative, unknown or stale handle.
    std::shared_ptr<PortType> Find(std::int32_t handle)
    {
        Guard guard(lock_);
        Slot* slot = SlotOf(handle);
        return slot != nullptr ? slot->Open : nullptr;
    }

    // Takes the port of a handle out of the table; null as for Find.  The index stays
    // reserved until Release, so it cannot be opened again while the port is still closing.
    std::shared_ptr<PortType> Remove(std::int32_t handle)
    {
        Guard guard(lock_);
        Slot* slot = SlotOf(handle);
        if (slot == nullptr)
            return nullptr;
        std::shared_ptr<PortType> port = std::move(slot->Open);
        slot->Open.reset();
        return port;
    }

    // The index may be opened again.
    void Release(std::uint8_t index) { Unreserve(index); }

    // Calls visit(port) for every open port, in index order, with the table's lock held, when
    // the lock can be had without waiting (Lock::TryEnter; at process exit a thread that was
    // ended may hold it for good); false when it could not.
    template <typename Visit>
    bool VisitOpenIfFree(Visit&& visit)
    {
        if (!lock_.TryEnter())
            return false;
        for (Slot& slot : slots_)
            if (slot.Open)
                visit(*slot.Open);
        lock_.Leave();
        return true;
    }

private:
    struct Slot {
        std::shared_ptr<PortType> Open;
        std::uint32_t Generation = 0;
        bool Reserved = false;
    };

    class Guard {
    public:
        explicit Guard(Lock& lock) : lock_(lock) { lock_.Enter(); }
        ~Guard() { lock_.Leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Lock& lock_;
    };

    Slot* SlotOf(std::int32_t handle)
    {
        std::uint8_t index = 0;
        std::uint32_t generation = 0;
        if (!DecodePortHandle(handle, index, generation))
            return nullptr;
        Slot& slot = slots_[index];
        if (!slot.Open || slot.Generation != generation)
            return nullptr;
        return &slot;
    }

    Lock lock_;
    std::array<Slot, 256> slots_{};
};

}  // namespace portdriver
