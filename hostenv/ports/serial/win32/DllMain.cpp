// Entry point of SERIAL.DLL.  Windows code only.
#include <windows.h>

#include "hostenv/ports/serial/win32/PortTable.h"
#include "platform/DllRuntime.h"

// DllMain (SERIAL.@): makes the table of ports when the library is loaded and lets it go when
// the host frees the library; an ending thread's C++ runtime state goes with it.  Every thread
// of an open port keeps the DLL loaded until it has ended, so the DLL only goes once every
// port is closed.  At process exit (reserved not null) the ports' threads have been ended
// first, and nothing is undone; but what the output queues still hold, which a Close would
// have drained, is sent from here, on the exiting thread (Port::SendAtExit), since a host that
// ends without closing its printer has been told that those bytes were taken.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return serialport::win32::CreatePorts() ? TRUE : FALSE;
    case DLL_THREAD_DETACH:
        platform::ReleaseThreadRuntime();
        break;
    case DLL_PROCESS_DETACH:
        if (reserved == nullptr)
            serialport::win32::DestroyPorts();
        else
            serialport::win32::SendPendingAtExit();
        break;
    default:
        break;
    }
    return TRUE;
}
