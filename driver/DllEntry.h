// The entry routine of a driver library.  The file that assembles a library (sp298.dll with
// the SP-298 model, a test library with a test device class) defines its DllMain as a call of
// DriverDllMain with the device class that InitPrinter opens in that library.
#pragma once

#include <windows.h>

#include "driver/TDevice.h"

namespace driver {

// Start-up at DLL_PROCESS_ATTACH (FALSE when it fails), a thread's state at
// DLL_THREAD_DETACH, shut-down at DLL_PROCESS_DETACH.
BOOL DriverDllMain(DWORD reason, LPVOID reserved, const DeviceClass& deviceClass);

}  // namespace driver
