// Entry point of capture.dll and capturenoesc.dll.  Windows code only.
#include "hostenv/ports/capture/dll/Driver.h"
#include "platform/DllRuntime.h"

// DllMain (CAPTURE.@): makes the driver's instance when the library is loaded and lets it go
// when the host frees the library, so that nothing of it stays behind in a host that loads and
// frees port drivers again and again; an ending thread's C++ runtime state goes with it.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return capture::dll::CreateDriver() ? TRUE : FALSE;
    case DLL_THREAD_DETACH:
        platform::ReleaseThreadRuntime();
        break;
    case DLL_PROCESS_DETACH:
        if (reserved == nullptr)
            capture::dll::DestroyDriver();
        break;
    default:
        break;
    }
    return TRUE;
}
