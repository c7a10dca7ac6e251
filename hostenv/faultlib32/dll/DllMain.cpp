// Entry point of faultlib32.dll.  Windows code only.
#include <windows.h>

#include "hostenv/faultlib32/dll/DllInstance.h"
#include "platform/DllRuntime.h"

// DllMain (FAULTLIB32.@): takes the TLS slot and reads the settings at load, frees a thread's
// state when the thread ends and everything left when the DLL goes.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return faultlib::dll::Attach() ? TRUE : FALSE;
    case DLL_THREAD_DETACH:
        faultlib::dll::ThreadDetach();
        platform::ReleaseThreadRuntime();
        break;
    case DLL_PROCESS_DETACH:
        faultlib::dll::Detach(reserved != nullptr);
        break;
    default:
        break;
    }
    return TRUE;
}
