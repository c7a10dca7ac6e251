// Which calls of the error library's interface are armed to raise, free of any platform.
#include "hostenv/faultlib32/core/RaiseArming.h"

#include <limits>

namespace faultlib::core {

namespace {

// The exported names, at index ordinal - 1.
constexpr std::string_view kFunctionNames[kFunctionCount] = {
    "GetErrorInfoSize",   "GetErrorInfoPtr",    "ProcessErrorRec", "ProcessFormatErrorRec", "NeedProcessForCode",
    "CutErrorFileIfNeed", "IgnoreError",        "ExceptError",     "ClearErrorSpecials",    "EnterProtocolStack",
    "LeaveProtocolStack", "LastError",          "EnterNoOSMode",   "NoOSMode",
};

// Compares the number before casting it, so that only the two named points get through; point is
// left alone on failure.
bool PointFromNumber(std::int32_t number, RaisePoint& point) noexcept
{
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
        // The match is exact, case included. Index 0 is ordinal 1, so "GetErrorInfoSize" gives 1
        // and "NoOSMode", at index 13, gives 14.
        if (kFunctionNames[i] == name)
            return static_cast<Function>(i + 1);
    }
    return std::nullopt;
}

// Names the functions that receive a code, in a record or as an argument. For the others TakeRaise
// skips the code comparison.
bool CarriesReportCode(Function function) noexcept
{
    switch (function) {
    case Function::ProcessErrorRec:
    case Function::ProcessFormatErrorRec:
    case Function::NeedProcessForCode:
    case Function::IgnoreError:
    case Function::ExceptError:
    case Function::ClearErrorSpecials:
        return true;
    default:
        return false;
    }
}

void RaiseArming::Arm(const char* function, std::int32_t reportCode, std::int32_t when, std::int32_t count) noexcept
{
    if (function == nullptr || *function == '\0') {
        DisarmAll();
        return;
    }
    const std::optional<Function> found = FunctionByName(function);
    RaisePoint point = RaisePoint::OnEntry;
    // An unknown name or point changes nothing, so an earlier arming stays in force.
    if (!found || !PointFromNumber(when, point))
        return;
    ScopedLock hold(lock_);
    // Each function has one slot: arming it again replaces the point, the code and whatever count
    // was left.
    Arming& arming = Slot(slots_, *found);
    arming.Point = point;
    arming.ReportCode = reportCode;
    arming.Remaining = count > 0 ? count : 0;
    const std::uint32_t armed = armed_.load(std::memory_order_relaxed);
    // The function's bit is set exactly when Remaining is above 0, so a count of 0 or less disarms
    // this function alone. The separate load and store lose no update because lock_ is held.
    armed_.store(count > 0 ? armed | Bit(*found) : armed & ~Bit(*found), std::memory_order_relaxed);
}

void RaiseArming::DisarmAll() noexcept
{
    ScopedLock hold(lock_);
    slots_.fill(Arming{});
    raises_ = 0;
    armed_.store(0, std::memory_order_relaxed);
}

bool RaiseArming::TakeRaise(Function function, RaisePoint point, std::optional<std::int32_t> code) noexcept
{
    ScopedLock hold(lock_);
    Arming& arming = Slot(slots_, function);
    // Checked under the lock, as another thread may just have used up the last raise.
    if (arming.Remaining <= 0 || arming.Point != point)
        return false;
    // An empty code differs from any number, so it matches only kAnyCode. A call refused here uses
    // up nothing of the count.
    if (CarriesReportCode(function) && arming.ReportCode != kAnyCode && code != arming.ReportCode)
        return false;
    // Armed with count 2, the first raise leaves 1 and keeps the bit, the second leaves 0 and
    // clears it, and a third call is refused above.
    if (--arming.Remaining == 0)
        armed_.store(armed_.load(std::memory_order_relaxed) & ~Bit(function), std::memory_order_relaxed);
    // Stops at the largest int32 so that the cast in RaiseCount cannot turn negative.
    if (raises_ < static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        ++raises_;
    return true;
}

std::int32_t RaiseArming::RaiseCount() const noexcept
{
    ScopedLock hold(lock_);
    return static_cast<std::int32_t>(raises_);
}

}  // namespace faultlib::core
