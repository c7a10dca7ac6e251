// The structured exception that a test host arms with FaultlibRaiseIn.  Windows code only.
#include "hostenv/faultlib32/dll/ArmedRaise.h"

#include <windows.h>

#include <optional>

#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/faultlib32/dll/DllInstance.h"

namespace faultlib::dll {

namespace {

void RaiseIfDue(core::Function function, core::RaisePoint point, std::optional<std::int32_t> code)
{
    if (!Arming().TakeRaise(function, point, code))
        return;
    const ULONG_PTR ordinal = static_cast<ULONG_PTR>(function);
    RaiseException(control::kFaultlibRaiseCode, EXCEPTION_NONCONTINUABLE, 1, &ordinal);
}

}  // namespace

void RaiseIfArmed(core::Function function, core::RaisePoint point)
{
    if (Arming().MayRaise(function))
        RaiseIfDue(function, point, std::nullopt);
}

void RaiseIfArmed(core::Function function, core::RaisePoint point, std::int32_t code)
{
    if (Arming().MayRaise(function))
        RaiseIfDue(function, point, code);
}

void RaiseIfArmed(core::Function function, core::RaisePoint point, const ErrorRec* record)
{
    if (!Arming().MayRaise(function))
        return;
    RaiseIfDue(function, point, record != nullptr ? std::optional<std::int32_t>(record->ErrorCode) : std::nullopt);
}

}  // namespace faultlib::dll
