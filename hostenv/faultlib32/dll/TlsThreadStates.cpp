// The DLL's per-thread state in one TLS slot.  Windows code only.
#include "hostenv/faultlib32/dll/TlsThreadStates.h"

#include <new>

#include "hostenv/faultlib32/dll/KeepSystemError.h"
#include "hostenv/faultlib32/host/HostServices.h"
#include "platform/ThreadSlotWin32.h"

namespace faultlib::dll {

// Finds a thread's state through its TLS slot value and also links each state into a list, because
// a thread can read only its own slot value while Close has to free the states of others too.
// Before Open succeeds and after Close, Current hands out the shared fallback. The lock guards the
// list, not the states in it.
TlsThreadStates::TlsThreadStates() : lock_(host::MakeSystemLock()) {}

bool TlsThreadStates::Open() noexcept
{
    if (slot_ == TLS_OUT_OF_INDEXES)
        slot_ = TlsAlloc();
    return slot_ != TLS_OUT_OF_INDEXES;
}

void TlsThreadStates::Close(bool processEnds) noexcept
{
    if (slot_ == TLS_OUT_OF_INDEXES)
        return;
    if (!processEnds) {
        core::ScopedLock hold(*lock_);
        while (first_ != nullptr) {
            Entry* entry = first_;
            first_ = entry->Next;
            delete entry;
        }
    }
    TlsFree(slot_);
    slot_ = TLS_OUT_OF_INDEXES;
}

core::ThreadState& TlsThreadStates::Current() noexcept
{
    if (slot_ == TLS_OUT_OF_INDEXES)
        return fallback_;
    if (auto* entry = static_cast<Entry*>(platform::win32::ThreadSlotValue(slot_)))
        return entry->State;
    return Create();
}

core::ThreadState& TlsThreadStates::Create() noexcept
{
    KeepSystemError keep;
    auto* entry = new (std::nothrow) Entry;
    if (entry == nullptr)
        return fallback_;
    if (!TlsSetValue(slot_, entry)) {
        delete entry;
        return fallback_;
    }
    core::ScopedLock hold(*lock_);
    entry->Next = first_;
    if (first_ != nullptr)
        first_->Previous = entry;
    first_ = entry;
    return entry->State;
}

void TlsThreadStates::ReleaseCurrent() noexcept
{
    if (slot_ == TLS_OUT_OF_INDEXES)
        return;
    KeepSystemError keep;
    auto* entry = static_cast<Entry*>(TlsGetValue(slot_));
    if (entry == nullptr)
        return;
    TlsSetValue(slot_, nullptr);
    Unlink(entry);
    delete entry;
}

void TlsThreadStates::Unlink(Entry* entry) noexcept
{
    core::ScopedLock hold(*lock_);
    // An entry without a predecessor is the head, so first_ has to move on to its successor.
    if (entry->Previous != nullptr)
        entry->Previous->Next = entry->Next;
    else
        first_ = entry->Next;
    if (entry->Next != nullptr)
        entry->Next->Previous = entry->Previous;
}

}  // namespace faultlib::dll
