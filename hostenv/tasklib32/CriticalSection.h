// The library's lock: a Windows critical section, and the brackets that take and release it.
// Windows code only.
#pragma once

#include <windows.h>

namespace tasklib32 {

class CriticalSection {
public:
    CriticalSection() noexcept { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() noexcept { EnterCriticalSection(&section_); }
    void Leave() noexcept { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// Holds the lock for its lifetime.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& lock) noexcept : lock_(lock) { lock_.Enter(); }
    ~ScopedLock() { lock_.Leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& lock_;
};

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
