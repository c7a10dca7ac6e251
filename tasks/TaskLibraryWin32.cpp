// Windows: the functions imported from TASKLIB32.DLL at load time, and the two that are only
// looked up in the loaded library.
#include <windows.h>

#include "tasks/TaskLibrary.h"

extern "C" {
__declspec(dllimport) std::int32_t SP_STDCALL GetTaskHandle();
__declspec(dllimport) TaskInfo* SP_STDCALL GetTaskInfo(std::int32_t task);
__declspec(dllimport) Bool8 SP_STDCALL WaitSignal(std::int32_t code, SignalRec* record, std::int32_t timeoutMs);
__declspec(dllimport) Bool8 SP_STDCALL SendSignal(std::int32_t task, std::int32_t code, std::int32_t data1,
                                                  std::int32_t data2, std::int32_t data3);
__declspec(dllimport) void SP_STDCALL RemoveSignals(const std::int32_t* filter, std::int32_t filterSize);
__declspec(dllimport) std::uint32_t SP_STDCALL GetSystemSleepTime();
__declspec(dllimport) void* SP_STDCALL GetSignalExistsHandle();
__declspec(dllimport) Bool8 SP_STDCALL GetNoSwitchMode();
__declspec(dllimport) Bool8 SP_STDCALL IsInitializeFinalize();
}

namespace tasks {
namespace {

constexpr const char* kTaskLibraryName = "TASKLIB32.DLL";

FARPROC FindInTaskLibrary(const char* name)
{
    HMODULE library = GetModuleHandleA(kTaskLibraryName);
    return library != nullptr ? GetProcAddress(library, name) : nullptr;
}

// PrintAllStacks is looked up at each use and skipped when the library has none.
void SP_STDCALL PrintAllStacksWhenPresent()
{
    if (auto print = reinterpret_cast<tasklib::PrintAllStacksFn>(
            reinterpret_cast<void*>(FindInTaskLibrary("PrintAllStacks"))))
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
        reinterpret_cast<tasklib::FlagFn>(reinterpret_cast<void*>(FindInTaskLibrary("IsInTrustedThread")));
}

}  // namespace tasks
