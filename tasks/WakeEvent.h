// The event that a printer lock's leaving holder sets to wake the independent thread at the head
// of the lock's waiting line: an auto-reset event of the system on Windows (WakeEventWin32.cpp),
// a condition variable natively (WakeEventPosix.cpp).
#pragma once

#include <atomic>
#include <cstdint>

namespace tasks {

class tWakeEvent {
public:
    tWakeEvent() = default;
    ~tWakeEvent();
    tWakeEvent(const tWakeEvent&) = delete;
    tWakeEvent& operator=(const tWakeEvent&) = delete;

    // Makes the event, not set; false when the system refuses one.  Called once, before any
    // other thread can reach the event.
    bool Create();
    explicit operator bool() const { return Object.load(std::memory_order_acquire) != nullptr; }
    // Sets the event: the next Wait, or the one under way, returns true and clears it.
    void Set();
    // Waits up to timeout ms (any negative value: no limit) for a set; true when one came.
    bool Wait(std::int32_t timeout);

private:
    std::atomic<void*> Object{nullptr};
};

}  // namespace tasks
