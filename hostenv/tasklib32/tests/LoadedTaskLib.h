// TASKLIB32.DLL loaded at run time, by name or by full path, the way a host loads it, with
// every export resolved by name.  Windows tests only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "abi/tasklib32.h"
#include "hostenv/tasklib32/TaskControl.h"

namespace tasklib::testing {

constexpr const char* kLibraryName = "TASKLIB32.DLL";

struct Api {
    GetTaskHandleFn GetTaskHandle = nullptr;
    GetTaskInfoFn GetTaskInfo = nullptr;
    WaitSignalFn WaitSignal = nullptr;
    SendSignalFn SendSignal = nullptr;
    RemoveSignalsFn RemoveSignals = nullptr;
    GetSystemSleepTimeFn GetSystemSleepTime = nullptr;
    GetSignalExistsHandleFn GetSignalExistsHandle = nullptr;
    FlagFn GetNoSwitchMode = nullptr;
    FlagFn IsInitializeFinalize = nullptr;
    PrintAllStacksFn PrintAllStacks = nullptr;
    FlagFn IsInTrustedThread = nullptr;  // optional: null in the variant without it
};

struct Control {
    control::TaskCreateFn TaskCreate = nullptr;
    control::TaskAdoptThreadFn TaskAdoptThread = nullptr;
    control::TaskLeaveThreadFn TaskLeaveThread = nullptr;
    control::TaskYieldFn TaskYield = nullptr;
    control::TaskJoinFn TaskJoin = nullptr;
    control::TaskSetSystemSleepTimeFn TaskSetSystemSleepTime = nullptr;
    control::TaskSetNoSwitchModeFn TaskSetNoSwitchMode = nullptr;
    control::TaskSetInitializeFinalizeFn TaskSetInitializeFinalize = nullptr;
    control::TaskGetPrintAllStacksCallsFn TaskGetPrintAllStacksCalls = nullptr;
    control::TaskGetRunningTaskFn TaskGetRunningTask = nullptr;
    control::TaskGetSwitchCountFn TaskGetSwitchCount = nullptr;
    control::TaskRaiseInFn TaskRaiseIn = nullptr;
    control::TaskGetRaiseCountFn TaskGetRaiseCount = nullptr;
};

// One export: name and ordinal.
struct ExportName {
    const char* Name;
    WORD Ordinal;
};
// The interface functions in their order (IsInTrustedThread last), then the control functions.
extern const ExportName kInterfaceExports[11];
extern const ExportName kControlExports[13];

// The full path of the variant without IsInTrustedThread: notrusted\TASKLIB32.DLL beside the
// running test program.
std::string NoTrustedVariantPath();

class LoadedTaskLib {
public:
    // A library name or full path.
    explicit LoadedTaskLib(const std::string& file = kLibraryName);
    ~LoadedTaskLib();
    LoadedTaskLib(const LoadedTaskLib&) = delete;
    LoadedTaskLib& operator=(const LoadedTaskLib&) = delete;

    HMODULE Module() const { return module_; }
    // True when the library loaded and every export but IsInTrustedThread was found.
    bool Complete() const { return module_ != nullptr && Missing.empty(); }

    Api Lib{};
    Control Ctl{};
    std::vector<std::string> Missing;  // exports not found, or why the library did not load

private:
    HMODULE module_ = nullptr;
};

}  // namespace tasklib::testing
