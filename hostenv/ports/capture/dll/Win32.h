// The Windows object owners the capture port driver uses.  Windows code only.
#pragma once

#include "hostenv/common/Win32Objects.h"

namespace capture::dll {

using hostenv::win32::CriticalSection;
using hostenv::win32::ScopedHandle;
using LockScope = hostenv::win32::HeldSection;

}  // namespace capture::dll
