// The calling thread's value of a thread-local storage slot, read without a system call where
// the system keeps it in the thread's environment block.  Windows code only.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstddef>

namespace platform::win32 {

// The first TLS_MINIMUM_AVAILABLE slots of a thread are kept in its environment block
// (TEB::TlsSlots, at the same place on every version of Windows since NT and under Wine), where
// TlsGetValue itself reads them: read there, no call is made and the thread's last error stays
// untouched (TlsGetValue sets it to 0).  A later slot goes through TlsGetValue, the caller's last
// error kept.
inline void* ThreadSlotValue(DWORD slot) noexcept
{
    if (slot < TLS_MINIMUM_AVAILABLE) {
#if defined(__i386__)
        // The environment block's own segment, read straight at the slot's place (NtCurrentTeb
        // reads the block's address the same way first, and the compiler takes that read for a
        // read of address 0x18).  Volatile and ordered with memory: the value changes with the
        // thread's own TlsSetValue, which the compiler cannot see.
        void* value;
        __asm__ __volatile__("movl %%fs:(%1), %0"
                             : "=r"(value)
                             : "r"(offsetof(TEB, TlsSlots) + slot * sizeof(void*))
                             : "memory");
        return value;
#else
        return NtCurrentTeb()->TlsSlots[slot];
#endif
    }
    const DWORD lastError = GetLastError();
    void* value = TlsGetValue(slot);
    SetLastError(lastError);
    return value;
}

}  // namespace platform::win32
