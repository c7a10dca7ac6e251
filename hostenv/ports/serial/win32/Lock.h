// The port's locks: a critical section with its bracket, and a condition variable that waits
// on it.  Windows code only.
#pragma once

#include <windows.h>

namespace serialport::win32 {

class CriticalSection {
public:
    CriticalSection() noexcept { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() noexcept { EnterCriticalSection(&section_); }
    void Leave() noexcept { LeaveCriticalSection(&section_); }
    CRITICAL_SECTION* Native() noexcept { return &section_; }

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

// Waits, inside a ScopedLock of `lock`, until woken or the time is up; the lock is let go
// while waiting and held again on return.
class ConditionVariable {
public:
    ConditionVariable() noexcept { InitializeConditionVariable(&variable_); }
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // False when the time ran out.
    bool Wait(CriticalSection& lock, DWORD milliseconds) noexcept
    {
        return SleepConditionVariableCS(&variable_, lock.Native(), milliseconds) != FALSE;
    }
    void WakeAll() noexcept { WakeAllConditionVariable(&variable_); }

private:
    CONDITION_VARIABLE variable_;
};

}  // namespace serialport::win32
