// Windows: the functions imported from TASKLIB32.DLL at load time, and the two that are only
// looked up in the loaded library.
#include <windows.h>

#include "abi/tasklib32Imports.h"
#include "tasks/TaskLibrary.h"

namespace tasks {
namespace {

FARPROC FindInTaskLibrary(const char* name)
{
    HMODULE library = GetModuleHandleA(tasklib::kLibraryName);
    return library != nullptr ? GetProcAddress(library, name) : nullptr;
}

// PrintAllStacks is looked up at each use and skipped when the library has none.
void SP_STDCALL PrintAllStacksWhenPresent()
{
    if (auto print = reinterpret_cast<tasklib::PrintAllStacksFn>(
            reinterpret_cast<void*>(FindInTaskLibrary(tasklib::kPrintAllStacksName))))
        print();
}

TaskLibraryApi gImported = {
    GetTaskHandle,       GetTaskInfo,           WaitSignal,      SendSignal,
    RemoveSignals,       GetSystemSleepTime,    GetSignalExistsHandle, GetNoSwitchMode,
    IsInitializeFinalize, PrintAllStacksWhenPresent, nullptr,
};

}  // namespace

const TaskLibraryApi& DefaultTaskLibrary() { return gImported; }

void LookUpOptionalTaskFunctions()
{
    gImported.IsInTrustedThread =
        reinterpret_cast<tasklib::FlagFn>(reinterpret_cast<void*>(FindInTaskLibrary(tasklib::kIsInTrustedThreadName)));
}

}  // namespace tasks
