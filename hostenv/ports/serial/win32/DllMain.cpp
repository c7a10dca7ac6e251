// Entry point of SERIAL.DLL.  Windows code only.
#include <windows.h>

#include "platform/DllRuntime.h"

// DllMain (SERIAL.@): nothing to set up but an ending thread's C++ runtime state to let go.
// Unloading needs no clean-up either: every thread of an open port keeps the DLL loaded until
// it has ended, so the DLL only goes once every port is closed (or the process ends, which
// ends the threads first).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_THREAD_DETACH)
        platform::ReleaseThreadRuntime();
    return TRUE;
}
