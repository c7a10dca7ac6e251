// The binding to the task library.  Driver code reaches it only through TaskLib(), which calls
// the functions of the installed table, each under the foreign-call guard: in the DLL the
// functions imported from TASKLIB32.DLL, with the two optional ones looked up in the loaded
// library; native tests install a scripted library instead.
#pragma once

#include "abi/tasklib32.h"
#include "diagnostics/ForeignCall.h"

#include <utility>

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

// The task library's functions as the driver calls them: the table's names and arguments,
// every call guarded, so that a structured exception raised inside the library unwinds the
// driver's frames (releasing queue entries, brackets and wait objects) before it continues.
class TaskLibrary {
public:
    explicit TaskLibrary(const TaskLibraryApi& api) : Api(api) {}

    std::int32_t GetTaskHandle() const { return diagnostics::Foreign([&] { return Api.GetTaskHandle(); }); }
    // The task's record copied out of the library's memory; false (copy untouched) when the
    // library knows no such task.
    bool ReadTaskInfo(std::int32_t task, TaskInfo& copy) const;
    bool WaitSignal(std::int32_t code, SignalRec* record, std::int32_t timeout) const
    {
        return FromBool8(diagnostics::Foreign([&] { return Api.WaitSignal(code, record, timeout); }));
    }
    bool SendSignal(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2,
                    std::int32_t data3) const
    {
        return FromBool8(diagnostics::Foreign([&] { return Api.SendSignal(task, code, data1, data2, data3); }));
    }
    void RemoveSignals(const std::int32_t* filter, std::int32_t filterSize) const
    {
        diagnostics::Foreign([&] { Api.RemoveSignals(filter, filterSize); });
    }
    std::uint32_t GetSystemSleepTime() const { return diagnostics::Foreign([&] { return Api.GetSystemSleepTime(); }); }
    void* GetSignalExistsHandle() const { return diagnostics::Foreign([&] { return Api.GetSignalExistsHandle(); }); }
    bool GetNoSwitchMode() const { return FromBool8(diagnostics::Foreign([&] { return Api.GetNoSwitchMode(); })); }
    bool IsInitializeFinalize() const
    {
        return FromBool8(diagnostics::Foreign([&] { return Api.IsInitializeFinalize(); }));
    }
    void PrintAllStacks() const { diagnostics::Foreign([&] { Api.PrintAllStacks(); }); }

    // Several calls of the table, and reads of what they answer, in one guarded stretch: for
    // steps between which the driver holds nothing of its own.  calls(table) must not throw.
    template <class Calls>
    auto InOneGuard(Calls&& calls) const -> decltype(calls(std::declval<const TaskLibraryApi&>()))
    {
        return diagnostics::Foreign([&] { return calls(Api); });
    }

private:
    const TaskLibraryApi& Api;
};

TaskLibrary TaskLib();

// A signal whose sending must not be lost to a structured exception of the library: a raise
// is kept in fault and the signal sent once more (the exception may have come before or after
// the signal was queued; the receivers take a second one for the first).  Should the second
// try raise too, the signal counts as delivered.  False when the library cannot reach the
// task.
inline bool SendSignalOnceMoreOnRaise(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2,
                                      diagnostics::PendingFault& fault)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        diagnostics::PendingFault thisTry;
        bool delivered = false;
        thisTry.Run([&] { delivered = TaskLib().SendSignal(task, code, data1, data2, 0); });
        if (!thisTry.Raised())
            return delivered;
        fault.Keep(std::move(thisTry));
    }
    return true;
}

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
