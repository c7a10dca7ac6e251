// Entry point of TASKLIB32.DLL.  Windows code only.
#include <windows.h>

#include "hostenv/tasklib32/SignalExistsEvent.h"
#include "platform/DllRuntime.h"

// DllMain (TASKLIB32.@): creates the signal-exists event when the library is loaded (a library
// without it refuses to load) and closes it when the library goes.  Unloading does not wait
// for tasks: a created task's thread keeps the library loaded until it has ended, and an
// adopted thread must have left before its host lets the library go.  An ending thread's C++
// runtime state goes with it.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return tasklib32::OpenSignalExistsEvent() ? TRUE : FALSE;
    case DLL_THREAD_DETACH:
        platform::ReleaseThreadRuntime();
        break;
    case DLL_PROCESS_DETACH:
        tasklib32::CloseSignalExistsEvent();
        break;
    default:
        break;
    }
    return TRUE;
}
