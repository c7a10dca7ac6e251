// Which calls of the task library's interface are armed to raise.  Platform-free.
#include "hostenv/tasklib32/RaiseArming.h"

#include <limits>

namespace tasklib32 {

namespace {

// The exported names, at index ordinal - 1.
constexpr std::string_view kFunctionNames[kFunctionCount] = {
    "GetTaskHandle",         "GetTaskInfo",       "WaitSignal",
    "SendSignal",            "RemoveSignals",     "GetSystemSleepTime",
    "GetSignalExistsHandle", "GetNoSwitchMode",   "IsInitializeFinalize",
    "PrintAllStacks",        "IsInTrustedThread",
};

bool PointFromNumber(std::int32_t number, RaisePoint& point) noexcept
{
    // Checked before the cast, so point only ever receives one of the two enumerators and is left
    // alone otherwise.
    if (number != static_cast<std::int32_t>(RaisePoint::OnEntry) &&
        number != static_cast<std::int32_t>(RaisePoint::OnReturn))
        return false;
    point = static_cast<RaisePoint>(number);
    return true;
}

}  // namespace

std::optional<Function> FunctionByName(std::string_view name) noexcept
{
    for (std::int32_t i = 0; i < kFunctionCount; ++i) {
        // The match is exact, case included; WaitSignal at index 2 gives ordinal 3.
        if (kFunctionNames[i] == name)
            return static_cast<Function>(i + 1);
    }
    return std::nullopt;
}

void RaiseArming::Arm(const char* function, std::int32_t task, std::int32_t when, std::int32_t count) noexcept
{
    // Null has to be caught before the name becomes a string_view, which must not be built from a
    // null pointer.
    if (function == nullptr || *function == '\0') {
        DisarmAll();
        return;
    }
    const std::optional<Function> found = FunctionByName(function);
    RaisePoint point = RaisePoint::OnEntry;
    // An unknown name or point changes nothing, even when count would disarm.
    if (!found || !PointFromNumber(when, point))
        return;
    Arming& arming = Slot(*found);
    arming.Point = point;
    arming.Task = task;
    // A new arming replaces the function's earlier one, its count is not added; a negative count
    // is stored as 0.
    arming.Remaining = count > 0 ? count : 0;
    const std::uint32_t armed = armed_.load(std::memory_order_relaxed);
    // The function's bit is set exactly while Remaining is above 0. Load and store are separate
    // steps, so two writers must not overlap.
    armed_.store(count > 0 ? armed | Bit(*found) : armed & ~Bit(*found), std::memory_order_relaxed);
}

void RaiseArming::DisarmAll() noexcept
{
    slots_.fill(Arming{});
    raises_ = 0;
    armed_.store(0, std::memory_order_relaxed);
}

bool RaiseArming::TakeRaise(Function function, RaisePoint point, std::int32_t callerTask) noexcept
{
    Arming& arming = Slot(function);
    // A call at the other point, or from another task, uses up none of the count.
    if (arming.Remaining <= 0 || arming.Point != point)
        return false;
    if (arming.Task != kAnyThread && arming.Task != callerTask)
        return false;
    // Armed with 2, the first raise leaves 1 and the bit set; the second leaves 0 and clears it.
    if (--arming.Remaining == 0)
        armed_.store(armed_.load(std::memory_order_relaxed) & ~Bit(function), std::memory_order_relaxed);
    // Stops at the largest int32, so the cast in RaiseCount never turns negative.
    if (raises_ < static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        ++raises_;
    return true;
}

std::int32_t RaiseArming::RaiseCount() const noexcept { return static_cast<std::int32_t>(raises_); }

}  // namespace tasklib32
