// The Windows object owners the capture port driver uses.  Windows code only.
#pragma once

#include "platform/Win32Objects.h"

namespace capture::dll {

using platform::win32::CriticalSection;
using platform::win32::KernelHandle;
using platform::win32::FileHandle;
using platform::win32::HeldSection;

}  // namespace capture::dll
