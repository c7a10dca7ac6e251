// Which calls of the task library's interface a test host has armed to raise a structured
// exception (TaskRaiseIn): the interface's functions, and its filter, the task whose thread
// must make the call (0: any thread).  The arming itself is the host libraries' shared one
// (hostenv/common/RaiseArming.h) under a lock of the library's (ArmedRaise.cpp: a critical
// section), so that it is safe to call from any thread.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hostenv/common/RaiseArming.h"

namespace tasklib32 {

// The interface functions, numbered by their ordinals.
enum class Function : std::int32_t {
    GetTaskHandle = 1,
    GetTaskInfo = 2,
    WaitSignal = 3,
    SendSignal = 4,
    RemoveSignals = 5,
    GetSystemSleepTime = 6,
    GetSignalExistsHandle = 7,
    GetNoSwitchMode = 8,
    IsInitializeFinalize = 9,
    PrintAllStacks = 10,
    IsInTrustedThread = 11,
};

using hostenv::RaisePoint;

// The task filter that lets calls of every thread raise, task or not.
constexpr std::int32_t kAnyThread = 0;

// The interface as its arming knows it.  A call brings the task of the calling thread (0: a
// thread that is no task); it passes a filter that names that task, or any thread.
struct ArmedInterface {
    using Function = tasklib32::Function;
    using Call = std::int32_t;
    static constexpr std::string_view kFunctionNames[] = {
        "GetTaskHandle",         "GetTaskInfo",     "WaitSignal",
        "SendSignal",            "RemoveSignals",   "GetSystemSleepTime",
        "GetSignalExistsHandle", "GetNoSwitchMode", "IsInitializeFinalize",
        "PrintAllStacks",        "IsInTrustedThread",
    };
    static bool Passes(Function, std::int32_t task, std::int32_t callerTask) noexcept
    {
        return task == kAnyThread || task == callerTask;
    }
};

static_assert(hostenv::RaiseArming<ArmedInterface>::kFunctionCount ==
                  static_cast<std::size_t>(Function::IsInTrustedThread),
              "one exported name per ordinal");

// The library's arming under a Lock held by a Hold; MayRaise takes no lock.  Arm's filter is
// the task whose thread must make the call.
template <class Lock, class Hold>
using RaiseArming = hostenv::LockedRaiseArming<ArmedInterface, Lock, Hold>;

// The function exported under exactly that name; none for any other name.
inline std::optional<Function> FunctionByName(std::string_view name) noexcept
{
    return hostenv::RaiseArming<ArmedInterface>::FunctionByName(name);
}

}  // namespace tasklib32
