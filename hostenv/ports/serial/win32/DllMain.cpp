// Entry point of SERIAL.DLL.  Windows code only.
#include <windows.h>

// DllMain (SERIAL.@): nothing to set up.  Unloading needs no clean-up either: every thread of
// an open port keeps the DLL loaded until it has ended, so the DLL only goes once every port is
// closed (or the process ends, which ends the threads first).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}
