// The driver library's entry routine drives start-up and shut-down explicitly.
//
// At FreeLibrary (reserved == null) the full shut-down runs.  At process exit (reserved != null)
// the libraries the driver loaded at run time may already be detached and other threads are
// gone, possibly while holding a printer's lock: nothing is closed, called or freed then; the
// system reclaims the process.  The port drivers send what their queues still hold at their own
// detach (SERIAL.DLL, NETPORT.DLL), so a print that was answered is not lost.
#include "driver/DllEntry.h"

#include "diagnostics/ExceptionBoundary.h"
#include "driver/Lifecycle.h"
#include "platform/DllRuntime.h"

namespace driver {

BOOL DriverDllMain(DWORD reason, LPVOID reserved, const DeviceClass& deviceClass)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        try {
            diagnostics::InitExceptionBoundary();
            StartDriver(deviceClass);
        } catch (...) {
            return FALSE;
        }
        break;
    case DLL_THREAD_DETACH:
        diagnostics::ReleaseThreadException(GetCurrentThreadId());
        platform::ReleaseThreadRuntime();
        break;
    case DLL_PROCESS_DETACH:
        if (reserved == nullptr) {
            StopDriver();
            diagnostics::ShutdownExceptionBoundary();
        }
        break;
    default:
        break;
    }
    return TRUE;
}

}  // namespace driver
