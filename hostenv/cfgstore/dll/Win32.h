// The Windows object owners CFGSTORE.DLL uses.  Windows code only.
#pragma once

#include "platform/Win32Objects.h"

namespace cfgstore::dll {

using platform::win32::CriticalSection;
using platform::win32::KeepLastError;
using platform::win32::HeldSection;

}  // namespace cfgstore::dll
