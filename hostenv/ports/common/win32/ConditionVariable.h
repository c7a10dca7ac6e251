// Threads that wait inside a held critical section until another thread, holding the same
// lock, wakes them all, or their time is up.  Windows code only.
//
// Windows XP has no condition variables of its own (they came with Vista), so this one is made
// of the lock the caller already has and an auto-reset event per waiting thread.  The
// protocol, with every Wait and every WakeAll made while the caller holds that one lock:
// - A waiter, still holding the lock, links a node into the list of waiters: its own event and
//   a "woken" flag.  Then it lets the lock go, waits for its event (or the time left), takes
//   the lock again and looks at its flag; with the time up and the flag still clear it unlinks
//   its node and answers false.
// - WakeAll, for every linked node, sets the flag and the event, and empties the list.
// So no wake-up is lost: the waiter checked its condition and linked its node in one hold of
// the lock, so a change of the condition made after that check is followed by a WakeAll that
// finds the node; the event, once set, stays set until the waiter's own wait takes it, however
// late after letting the lock go that wait begins; and the flag, not the wait's answer, says
// whether it was woken (a WakeAll just as its time ran out counts).  No waiter can take
// another's wake-up, since each has its own event.  A thread that cannot have an event (the
// process is out of handles), or whose wait on it fails, polls its flag every few milliseconds
// instead, losing nothing.
//
// Under Wine each event's creation and close is a wineserver round trip, as much as the wait
// itself, so the events outlive their waits: a waiter takes one the object keeps (made when none
// is free), and gives it back as it returns, in the same hold of the lock; up to kKeptEvents are
// kept, so every thread that waits at the same time has one of its own, made once.  An event
// given back is never signalled: a waiter woken while its wait had already ended (the time was
// up) finds its event still set, and resets it before giving it back.
#pragma once

#include <windows.h>

#include "hostenv/ports/common/win32/Win32Objects.h"

namespace portdriver::win32 {

class ConditionVariable {
public:
    ConditionVariable() noexcept = default;
    // No thread waits any more.
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // Called inside a HeldSection of `lock`, the one lock used with this object: lets the lock
    // go while waiting and holds it again on return.  True when woken by WakeAll, false when
    // the time (INFINITE: no limit) ran out first.
    // ends: a handle whose signal ends the wait as well (null: none), answering false.
    bool Wait(CriticalSection& lock, DWORD milliseconds, HANDLE ends = nullptr) noexcept;
    // Called inside a HeldSection of the lock: wakes every thread waiting now.
    void WakeAll() noexcept;

private:
    struct Waiter {
        HANDLE Wake;  // the waiter's own auto-reset event; null when it polls
        bool Woken;
        Waiter* Next;
    };

    static constexpr int kKeptEvents = 8;

    void Unlink(Waiter& waiter) noexcept;
    // A free auto-reset event, not signalled (null: none could be made), and its return.
    HANDLE TakeEvent() noexcept;
    void GiveBack(HANDLE event) noexcept;

    Waiter* waiters_ = nullptr;  // guarded by the caller's lock
    HANDLE kept_[kKeptEvents] = {};  // free events, the first keptCount_ of them; guarded as well
    int keptCount_ = 0;
};

}  // namespace portdriver::win32
