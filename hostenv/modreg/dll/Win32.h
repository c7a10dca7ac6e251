// The Windows object owners MODREG.DLL uses.  Windows code only.
#pragma once

#include "platform/Win32Objects.h"

namespace modreg::dll {

using platform::win32::CriticalSection;
using platform::win32::FileHandle;

}  // namespace modreg::dll
