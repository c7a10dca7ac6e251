// Task-aware waits and sleeps.
#include "tasks/Waits.h"

#include <algorithm>
#include <cstdint>

#include "diagnostics/ErrorReporting.h"
#include "platform/Platform.h"
#include "platform/Threads.h"
#include "tasks/TaskLibrary.h"

namespace tasks {
namespace {
constexpr std::uint32_t kShortSleepLimit = 50;
}

namespace {

// InTrustedThread's answer from the table, in one guarded stretch; with task given, also the
// current task's handle when the answer is true (asked only then).
bool TrustedThread(std::int32_t* task)
{
    return TaskLib().InOneGuard([task](const TaskLibraryApi& lib) {
        if (lib.IsInTrustedThread != nullptr) {
            const bool trusted = FromBool8(lib.IsInTrustedThread());
            if (trusted && task != nullptr)
                *task = lib.GetTaskHandle();
            return trusted;
        }
        const std::int32_t current = lib.GetTaskHandle();
        const TaskInfo* info = lib.GetTaskInfo(current);
        // A task the library does not know makes the caller an independent thread.
        if (info == nullptr)
            return false;
        const std::uint32_t threadId = info->ThreadId;
        const bool trusted = threadId == platform::CurrentThreadId() || (threadId == 0 && current == 0);
        if (trusted && task != nullptr)
            *task = current;
        return trusted;
    });
}

}  // namespace

bool InTrustedThread() { return TrustedThread(nullptr); }

bool InTrustedThread(std::int32_t& task) { return TrustedThread(&task); }

void CheckNoSwitchMode()
{
    const TaskLibrary lib = TaskLib();
    if (lib.GetNoSwitchMode() && !lib.IsInitializeFinalize())
        diagnostics::ReportError(kNoSwitchModeCode, "Try to switch tasks in \"NoSwitch\" mode.");
}

bool TaskWaitSignal(std::int32_t code, SignalRec& record, std::int32_t timeout)
{
    CheckNoSwitchMode();
    return TaskLib().WaitSignal(code, &record, timeout);
}

void TaskSleep(std::uint32_t milliseconds)
{
    if (!InTrustedThread()) {
        platform::Sleep(milliseconds);
        return;
    }
    CheckNoSwitchMode();
    const TaskLibrary lib = TaskLib();
    const std::uint32_t systemSleep = lib.GetSystemSleepTime();
    if (milliseconds <= kShortSleepLimit && systemSleep > 0) {
        const std::uint32_t wait = std::min(milliseconds, systemSleep);
        platform::Handle signalExists = lib.GetSignalExistsHandle();
        if (signalExists != nullptr)
            platform::WaitForAny(1, &signalExists, static_cast<std::int32_t>(wait));
        else
            platform::Sleep(wait);
        return;
    }
    // The library's time-out is signed: a sleep beyond 2^31 - 1 ms is one without limit.
    SignalRec record{};
    lib.WaitSignal(kNeverSentSignal, &record, LibraryTimeout(milliseconds));
}

std::int32_t LibraryTimeout(std::uint32_t milliseconds)
{
    constexpr auto kLongest = static_cast<std::uint32_t>(INT32_MAX);
    return milliseconds > kLongest ? platform::kInfinite : static_cast<std::int32_t>(milliseconds);
}

}  // namespace tasks
