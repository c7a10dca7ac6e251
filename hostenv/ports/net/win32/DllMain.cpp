// Entry point of NETPORT.DLL.  Windows code only.
#include <windows.h>

#include "hostenv/ports/net/win32/Driver.h"
#include "platform/DllRuntime.h"

// DllMain (NETPORT.@): makes the table of ports when the library is loaded and lets it go when
// the host frees the library; an ending thread's C++ runtime state goes with it.  Every thread
// of an open port (and of a name look-up still under way) keeps the DLL loaded until it has
// ended, so the DLL only goes once every port is closed (or the process ends, which ends the
// threads first: then nothing is undone).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return netport::win32::CreateDriver() ? TRUE : FALSE;
    case DLL_THREAD_DETACH:
        platform::ReleaseThreadRuntime();
        break;
    case DLL_PROCESS_DETACH:
        if (reserved == nullptr)
            netport::win32::DestroyDriver();
        break;
    default:
        break;
    }
    return TRUE;
}
