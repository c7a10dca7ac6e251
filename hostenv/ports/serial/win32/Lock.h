// The port's locks: a critical section with its bracket, and a condition variable that waits
// on it.  Windows code only.
#pragma once

#include "hostenv/common/Win32Objects.h"

namespace serialport::win32 {

using hostenv::win32::CriticalSection;
// Holds the lock for its lifetime.
using ScopedLock = hostenv::win32::HeldSection;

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
