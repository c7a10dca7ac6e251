// The exports of TASKLIB32.DLL.  This edition runs no task at all: every question about a task
// answers "none", no signal is ever queued or delivered, and every wait ends without one.
// Windows code only.
#include <windows.h>

#include <type_traits>

#include "abi/tasklib32.h"
#include "hostenv/tasklib32/Exports.h"
#include "hostenv/tasklib32/SignalExistsEvent.h"

namespace {

constexpr std::uint32_t kSystemSleepTimeMs = 10;

}  // namespace

extern "C" {

// GetTaskHandle (TASKLIB32.1): the task the library is running; 0, as no task ever runs.
std::int32_t SP_STDCALL GetTaskHandle()
{
    return 0;
}

// GetTaskInfo (TASKLIB32.2): the record of a task; null for every handle, as none names a task.
TaskInfo* SP_STDCALL GetTaskInfo(std::int32_t)
{
    return nullptr;
}

// WaitSignal (TASKLIB32.3): waits for a signal with the given code; false, as none can arrive.
// With a time-out of 0 ms or more it sleeps that long and then marks the time-out by writing 1
// into word 2 of the record (when one is given).  Without a limit (-1) it answers at once
// instead of blocking the thread for good, and so does any other negative time-out (invalid);
// the record is then left as the caller set it.
Bool8 SP_STDCALL WaitSignal(std::int32_t, SignalRec* record, std::int32_t timeoutMs)
{
    if (timeoutMs < 0)  // -1, no limit, or invalid
        return ToBool8(false);
    Sleep(static_cast<DWORD>(timeoutMs));
    if (record != nullptr)
        record->Word2 = 1;
    return ToBool8(false);
}

// SendSignal (TASKLIB32.4): queues a signal for a task; false, as there is no task to take it.
Bool8 SP_STDCALL SendSignal(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return ToBool8(false);
}

// RemoveSignals (TASKLIB32.5): drops queued signals matching the filter; none are ever queued.
void SP_STDCALL RemoveSignals(const std::int32_t*, std::int32_t) {}

// GetSystemSleepTime (TASKLIB32.6): the longest a task thread may block outside the library's
// waits, in milliseconds.
std::uint32_t SP_STDCALL GetSystemSleepTime()
{
    return kSystemSleepTimeMs;
}

// GetSignalExistsHandle (TASKLIB32.7): the manual-reset event that is set while a signal waits
// for delivery; never set here.  The same handle for the library's whole lifetime.
void* SP_STDCALL GetSignalExistsHandle()
{
    return tasklib32::SignalExistsEvent();
}

// GetNoSwitchMode (TASKLIB32.8): whether task switches are forbidden; false.
Bool8 SP_STDCALL GetNoSwitchMode()
{
    return ToBool8(false);
}

// IsInitializeFinalize (TASKLIB32.9): whether the host is starting up or shutting down; false.
Bool8 SP_STDCALL IsInitializeFinalize()
{
    return ToBool8(false);
}

// PrintAllStacks (TASKLIB32.10): writes the stacks of all tasks; there are none, so nothing.
void SP_STDCALL PrintAllStacks() {}

// IsInTrustedThread (TASKLIB32.11): whether the calling thread is a task thread; false.
Bool8 SP_STDCALL IsInTrustedThread()
{
    return ToBool8(false);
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
