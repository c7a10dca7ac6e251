// The Windows object owners the task library uses: its lock (a critical section) with the
// brackets that take and release it, and kernel handles.  Windows code only.
#pragma once

#include "platform/Win32Objects.h"

namespace tasklib32 {

using platform::win32::CriticalSection;
using platform::win32::KernelHandle;
// Holds the lock for its lifetime.
using ScopedLock = platform::win32::HeldSection;
// Inside a ScopedLock: lets the lock go for its lifetime (while the thread blocks) and takes it
// back at the end.
using ScopedUnlock = platform::win32::ReleasedSection;

}  // namespace tasklib32
