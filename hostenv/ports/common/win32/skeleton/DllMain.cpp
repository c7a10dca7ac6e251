// Entry point of a port driver (SERIAL.DLL, NETPORT.DLL).  Windows code only.
#include <windows.h>

#include "hostenv/ports/common/win32/PortDriver.h"
#include "platform/DllRuntime.h"

// DllMain (SERIAL.@, NETPORT.@): makes the table of ports and the driver when the library is
// loaded and lets them go when the host frees the library; an ending thread's C++ runtime state
// goes with it.  Every thread of an open port (and of a name look-up still under way) keeps the
// DLL loaded until it has ended, so the DLL only goes once every port is closed.  At process
// exit (reserved not null) the ports' threads have been ended first, and nothing is undone; but
// what the output queues still hold, which a Close would have drained, is sent from here, on the
// exiting thread (DriverPort::SendAtExit), since a host that ends without closing its printer
// has been told that those bytes were taken.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return portdriver::win32::CreateLoadedDriver() ? TRUE : FALSE;
    case DLL_THREAD_DETACH:
        platform::ReleaseThreadRuntime();
        break;
    case DLL_PROCESS_DETACH:
        if (reserved == nullptr)
            portdriver::win32::DestroyLoadedDriver();
        else
            portdriver::win32::SendPendingAtExit();
        break;
    default:
        break;
    }
    return TRUE;
}
