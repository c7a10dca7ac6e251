// The Windows object owners the port drivers use: the port's lock (a critical section with its
// bracket) and kernel and file handles.  Windows code only.
#pragma once

#include "platform/Win32Objects.h"

namespace portdriver::win32 {

using platform::win32::CriticalSection;
using platform::win32::FileHandle;
using platform::win32::KernelHandle;
using platform::win32::HeldSection;

}  // namespace portdriver::win32
