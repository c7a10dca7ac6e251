// The port's lock: a critical section with its bracket.  Windows code only.
#pragma once

#include "hostenv/common/Win32Objects.h"

namespace portdriver::win32 {

using hostenv::win32::CriticalSection;
// Holds the lock for its lifetime.
using ScopedLock = hostenv::win32::HeldSection;

}  // namespace portdriver::win32
