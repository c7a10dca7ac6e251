// The entry routine of a DLL that needs none of its own: it only lets each ending thread's
// C++ runtime state go (DllRuntime.h).
#include <windows.h>

#include "platform/DllRuntime.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_THREAD_DETACH)
        platform::ReleaseThreadRuntime();
    return TRUE;
}
