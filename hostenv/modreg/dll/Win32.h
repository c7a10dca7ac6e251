// The Windows object owners MODREG.DLL uses.  Windows code only.
#pragma once

#include "hostenv/common/Win32Objects.h"

namespace modreg::dll {

using hostenv::win32::CriticalSection;
using hostenv::win32::ScopedHandle;

}  // namespace modreg::dll
