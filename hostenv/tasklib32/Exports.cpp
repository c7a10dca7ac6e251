// The exports of TASKLIB32.DLL that make the task library's interface (ordinals 1 to 11).  Each
// raises at entry or at return when a test host armed it (TaskRaiseIn), outside the
// scheduler's lock.  Windows code only.
#include <windows.h>

#include <new>
#include <type_traits>

#include "abi/tasklib32.h"
#include "hostenv/tasklib32/ArmedRaise.h"
#include "hostenv/tasklib32/Exports.h"
#include "hostenv/tasklib32/Scheduler.h"
#include "hostenv/tasklib32/Settings.h"
#include "hostenv/tasklib32/SignalExistsEvent.h"
#include "hostenv/tasklib32/StackPrinter.h"

using tasklib32::Function;
using tasklib32::RaiseIfArmed;
using tasklib32::TheScheduler;

namespace {

constexpr auto kOnEntry = tasklib32::RaisePoint::OnEntry;
constexpr auto kOnReturn = tasklib32::RaisePoint::OnReturn;

}  // namespace

extern "C" {

// GetTaskHandle (TASKLIB32.1): on a task thread its own task; on any other thread the task
// holding the baton at this moment, 0 when none does.
std::int32_t SP_STDCALL GetTaskHandle()
{
    RaiseIfArmed(Function::GetTaskHandle, kOnEntry);
    const std::int32_t handle = TheScheduler().CurrentHandle();
    RaiseIfArmed(Function::GetTaskHandle, kOnReturn);
    return handle;
}

// GetTaskInfo (TASKLIB32.2): the record of an existing task; null for a handle never given
// out and for a task that has ended (its record stays readable, with the defined byte 0).
TaskInfo* SP_STDCALL GetTaskInfo(std::int32_t task)
{
    RaiseIfArmed(Function::GetTaskInfo, kOnEntry);
    TaskInfo* info = TheScheduler().Info(task);
    RaiseIfArmed(Function::GetTaskInfo, kOnReturn);
    return info;
}

// WaitSignal (TASKLIB32.3): on a task thread, takes the earliest pending signal of the code,
// giving up the baton until one arrives or the time-out passes (-1 no limit, 0 a poll).  True
// with word 1 the code, word 2 0, words 3 and 4 data1 and data2; false after the time-out with
// 1 in word 2.  On a thread that is not a task, or with a time-out below -1, false at once and
// the record untouched.  The record may be null.
Bool8 SP_STDCALL WaitSignal(std::int32_t code, SignalRec* record, std::int32_t timeoutMs)
{
    RaiseIfArmed(Function::WaitSignal, kOnEntry);
    const bool delivered = TheScheduler().Wait(code, record, timeoutMs);
    RaiseIfArmed(Function::WaitSignal, kOnReturn);
    return ToBool8(delivered);
}

// SendSignal (TASKLIB32.4): queues a signal for an existing task and wakes it if it waits for
// that code, from any thread, without a task switch.  False for an unknown or ended task.
Bool8 SP_STDCALL SendSignal(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2,
                            std::int32_t data3)
{
    RaiseIfArmed(Function::SendSignal, kOnEntry);
    const bool queued = TheScheduler().Send(task, {code, data1, data2, data3});
    RaiseIfArmed(Function::SendSignal, kOnReturn);
    return ToBool8(queued);
}

// RemoveSignals (TASKLIB32.5): drops the pending signals of filter[1]'s code for task
// filter[0]; filterSize is at least 8 bytes.  A null filter, a shorter size or an unknown task
// is ignored.
void SP_STDCALL RemoveSignals(const std::int32_t* filter, std::int32_t filterSize)
{
    RaiseIfArmed(Function::RemoveSignals, kOnEntry);
    if (filter != nullptr && filterSize >= 8)
        TheScheduler().Remove(filter[0], filter[1]);
    RaiseIfArmed(Function::RemoveSignals, kOnReturn);
}

// GetSystemSleepTime (TASKLIB32.6): the longest a task thread should block outside the
// library's waits, in milliseconds (10 unless configured).
std::uint32_t SP_STDCALL GetSystemSleepTime()
{
    RaiseIfArmed(Function::GetSystemSleepTime, kOnEntry);
    const std::uint32_t ms = tasklib32::SystemSleepTime();
    RaiseIfArmed(Function::GetSystemSleepTime, kOnReturn);
    return ms;
}

// GetSignalExistsHandle (TASKLIB32.7): the manual-reset event that is set while any signal is
// pending; the same handle for the library's whole lifetime.
void* SP_STDCALL GetSignalExistsHandle()
{
    RaiseIfArmed(Function::GetSignalExistsHandle, kOnEntry);
    void* event = tasklib32::SignalExistsEvent();
    RaiseIfArmed(Function::GetSignalExistsHandle, kOnReturn);
    return event;
}

// GetNoSwitchMode (TASKLIB32.8): whether task switches are forbidden, as configured (false).
Bool8 SP_STDCALL GetNoSwitchMode()
{
    RaiseIfArmed(Function::GetNoSwitchMode, kOnEntry);
    const bool on = tasklib32::NoSwitchMode();
    RaiseIfArmed(Function::GetNoSwitchMode, kOnReturn);
    return ToBool8(on);
}

// IsInitializeFinalize (TASKLIB32.9): whether the host is starting up or shutting down, as
// configured (false).
Bool8 SP_STDCALL IsInitializeFinalize()
{
    RaiseIfArmed(Function::IsInitializeFinalize, kOnEntry);
    const bool on = tasklib32::InitializeFinalize();
    RaiseIfArmed(Function::IsInitializeFinalize, kOnReturn);
    return ToBool8(on);
}

// PrintAllStacks (TASKLIB32.10): writes one line per existing task (handle, name, state) to
// standard error and the debugger, and counts the call.
void SP_STDCALL PrintAllStacks()
{
    RaiseIfArmed(Function::PrintAllStacks, kOnEntry);
    tasklib32::CountPrintAllStacks();
    try {
        for (const auto& task : TheScheduler().Snapshot())
            tasklib32::WriteDiagnosticLine(tasklib32::DescribeTask(task));
    } catch (const std::bad_alloc&) {
        // Out of memory: the report is left out; the call is still counted.
    }
    RaiseIfArmed(Function::PrintAllStacks, kOnReturn);
}

// IsInTrustedThread (TASKLIB32.11): whether the calling thread is the thread of the task that
// holds the baton.  Not exported by the variant without it (tasklib32_notrusted.def).
Bool8 SP_STDCALL IsInTrustedThread()
{
    RaiseIfArmed(Function::IsInTrustedThread, kOnEntry);
    const bool trusted = TheScheduler().CallerHoldsBaton();
    RaiseIfArmed(Function::IsInTrustedThread, kOnReturn);
    return ToBool8(trusted);
}

}  // extern "C"

// The exports have exactly the function types that callers use.
static_assert(std::is_same_v<decltype(&GetTaskHandle), tasklib::GetTaskHandleFn>);
static_assert(std::is_same_v<decltype(&GetTaskInfo), tasklib::GetTaskInfoFn>);
static_assert(std::is_same_v<decltype(&WaitSignal), tasklib::WaitSignalFn>);
static_assert(std::is_same_v<decltype(&SendSignal), tasklib::SendSignalFn>);
static_assert(std::is_same_v<decltype(&RemoveSignals), tasklib::RemoveSignalsFn>);
static_assert(std::is_same_v<decltype(&GetSystemSleepTime), tasklib::GetSystemSleepTimeFn>);
static_assert(std::is_same_v<decltype(&GetSignalExistsHandle), tasklib::GetSignalExistsHandleFn>);
static_assert(std::is_same_v<decltype(&GetNoSwitchMode), tasklib::FlagFn>);
static_assert(std::is_same_v<decltype(&IsInitializeFinalize), tasklib::FlagFn>);
static_assert(std::is_same_v<decltype(&PrintAllStacks), tasklib::PrintAllStacksFn>);
static_assert(std::is_same_v<decltype(&IsInTrustedThread), tasklib::FlagFn>);
