// Task-aware waits and sleeps.
#include "tasks/Waits.h"

#include <algorithm>

#include "diagnostics/ErrorReporting.h"
#include "platform/Platform.h"
#include "tasks/OsPrimitives.h"
#include "tasks/TaskLibrary.h"

namespace tasks {
namespace {
constexpr std::uint32_t kShortSleepLimit = 50;
}

bool InTrustedThread()
{
    const TaskLibraryApi& lib = TaskLib();
    if (lib.IsInTrustedThread != nullptr)
        return FromBool8(lib.IsInTrustedThread());
    const std::int32_t task = lib.GetTaskHandle();
    const TaskInfo* info = lib.GetTaskInfo(task);
    // A task the library does not know makes the caller an independent thread.
    if (info == nullptr)
        return false;
    if (info->ThreadId == os::CurrentThreadId())
        return true;
    return info->ThreadId == 0 && task == 0;
}

void CheckNoSwitchMode()
{
    const TaskLibraryApi& lib = TaskLib();
    if (FromBool8(lib.GetNoSwitchMode()) && !FromBool8(lib.IsInitializeFinalize()))
        diagnostics::ReportError(kNoSwitchModeCode, "Try to switch tasks in \"NoSwitch\" mode.");
}

bool TaskWaitSignal(std::int32_t code, SignalRec& record, std::int32_t timeout)
{
    CheckNoSwitchMode();
    return FromBool8(TaskLib().WaitSignal(code, &record, timeout));
}

void TaskSleep(std::uint32_t milliseconds)
{
    if (!InTrustedThread()) {
        os::Sleep(milliseconds);
        return;
    }
    CheckNoSwitchMode();
    const TaskLibraryApi& lib = TaskLib();
    const std::uint32_t systemSleep = lib.GetSystemSleepTime();
    if (milliseconds <= kShortSleepLimit && systemSleep > 0) {
        const std::uint32_t wait = std::min(milliseconds, systemSleep);
        os::Handle signalExists = lib.GetSignalExistsHandle();
        if (signalExists != nullptr)
            os::WaitForAny(1, &signalExists, static_cast<std::int32_t>(wait));
        else
            os::Sleep(wait);
        return;
    }
    // Sleeps beyond 2^31 - 1 ms pass as -1, the library's "no limit".
    SignalRec record{};
    lib.WaitSignal(kNeverSentSignal, &record, static_cast<std::int32_t>(milliseconds));
}

}  // namespace tasks
