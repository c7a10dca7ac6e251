// The Windows object owners the task library uses: its lock (a critical section) with the
// brackets that take and release it, and kernel handles.  Windows code only.
#pragma once

#include "platform/Win32Objects.h"

namespace tasklib32 {

using platform::win32::CriticalSection;
using platform::win32::KernelHandle;
using platform::win32::HeldSection;
using platform::win32::ReleasedSection;

}  // namespace tasklib32
