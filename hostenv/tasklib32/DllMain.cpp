// Entry point of TASKLIB32.DLL.  Windows code only.
#include <windows.h>

#include "hostenv/tasklib32/SignalExistsEvent.h"

// DllMain (TASKLIB32.@): creates the signal-exists event when the library is loaded (a library
// without it refuses to load) and closes it when the library goes.  Unloading does not wait
// for tasks: a created task's thread keeps the library loaded until it has ended, and an
// adopted thread must have left before its host lets the library go.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        return tasklib32::OpenSignalExistsEvent() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        tasklib32::CloseSignalExistsEvent();
        break;
    default:
        break;
    }
    return TRUE;
}
