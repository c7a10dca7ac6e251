// The DLL's per-thread state in one TLS slot.  A thread's state is made at its first call and
// freed when it ends; all states still alive are freed when the DLL is unloaded.  Windows code
// only.
#pragma once

#include <windows.h>

#include <memory>

#include "hostenv/faultlib32/core/Platform.h"
#include "hostenv/faultlib32/core/ThreadState.h"

namespace faultlib::dll {

class TlsThreadStates {
public:
    TlsThreadStates();
    TlsThreadStates(const TlsThreadStates&) = delete;
    TlsThreadStates& operator=(const TlsThreadStates&) = delete;

    // At process attach: takes the slot.  False when no slot is left.
    bool Open() noexcept;
    // At process detach: frees every state (unless the process is ending, when the system
    // takes back everything and other threads may have died holding the heap) and the slot.
    void Close(bool processEnds) noexcept;

    // The calling thread's state; the shared fallback state when none can be made.  Leaves
    // the thread's last error as it was.
    core::ThreadState& Current() noexcept;
    // At thread detach: frees the calling thread's state if it has one.
    void ReleaseCurrent() noexcept;

private:
    struct Entry {
        core::ThreadState State;
        Entry* Previous = nullptr;
        Entry* Next = nullptr;
    };

    // The calling thread's first call: its state made and put into the slot.
    core::ThreadState& Create() noexcept;
    void Unlink(Entry* entry) noexcept;

    DWORD slot_ = TLS_OUT_OF_INDEXES;
    std::unique_ptr<core::Lock> lock_;  // guards the list
    Entry* first_ = nullptr;
    core::ThreadState fallback_;
};

}  // namespace faultlib::dll
