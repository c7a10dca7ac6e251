// The Windows object owners CFGSTORE.DLL uses.  Windows code only.
#pragma once

#include "hostenv/common/Win32Objects.h"

namespace cfgstore::dll {

using hostenv::win32::CriticalSection;
using hostenv::win32::KeepLastError;
using hostenv::win32::ScopedHandle;
using Held = hostenv::win32::HeldSection;

}  // namespace cfgstore::dll
