// The binding to the task library.  Driver code reaches it only through TaskLib(), a table of
// its functions: in the DLL the functions imported from TASKLIB32.DLL, with the two optional
// ones looked up in the loaded library; native tests install a scripted library instead.
#pragma once

#include "abi/tasklib32.h"

namespace tasks {

struct TaskLibraryApi {
    tasklib::GetTaskHandleFn GetTaskHandle;
    tasklib::GetTaskInfoFn GetTaskInfo;
    tasklib::WaitSignalFn WaitSignal;
    tasklib::SendSignalFn SendSignal;
    tasklib::RemoveSignalsFn RemoveSignals;
    tasklib::GetSystemSleepTimeFn GetSystemSleepTime;
    tasklib::GetSignalExistsHandleFn GetSignalExistsHandle;
    tasklib::FlagFn GetNoSwitchMode;
    tasklib::FlagFn IsInitializeFinalize;
    // Looked up in the loaded library at each use; does nothing when the library has none.
    tasklib::PrintAllStacksFn PrintAllStacks;
    // Looked up once at start-up (LookUpOptionalTaskFunctions); null when absent.
    tasklib::FlagFn IsInTrustedThread;
};

const TaskLibraryApi& TaskLib();

// Installs another table (null: back to the built-in one).  For start-up and tests.
void SetTaskLibrary(const TaskLibraryApi* api);

// The built-in table.  On Windows: the imports, PrintAllStacks looked up at each call and
// IsInTrustedThread as found by LookUpOptionalTaskFunctions.  Natively: a library in which no
// task exists.
const TaskLibraryApi& DefaultTaskLibrary();

// Start-up: looks up the optional IsInTrustedThread of the loaded TASKLIB32.DLL.
void LookUpOptionalTaskFunctions();

// Signal codes of the driver.
constexpr std::int32_t kHandOverSignal = 7;
constexpr std::int32_t kWaitDoneSignal = 32767;
constexpr std::int32_t kNeverSentSignal = 2147483647;

}  // namespace tasks
