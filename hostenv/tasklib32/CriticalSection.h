// The library's lock: a Windows critical section, and the brackets that take and release it.
// Windows code only.
#pragma once

#include "hostenv/common/Win32Objects.h"

namespace tasklib32 {

using hostenv::win32::CriticalSection;
// Holds the lock for its lifetime.
using ScopedLock = hostenv::win32::HeldSection;

// Inside a ScopedLock: lets the lock go for its lifetime (while the thread blocks) and takes it
// back at the end.
class ScopedUnlock {
public:
    explicit ScopedUnlock(CriticalSection& lock) noexcept : lock_(lock) { lock_.Leave(); }
    ~ScopedUnlock() { lock_.Enter(); }
    ScopedUnlock(const ScopedUnlock&) = delete;
    ScopedUnlock& operator=(const ScopedUnlock&) = delete;

private:
    CriticalSection& lock_;
};

}  // namespace tasklib32
