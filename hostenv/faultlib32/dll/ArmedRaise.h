// The structured exception that a test host arms with FaultlibRaiseIn, raised from inside the
// interface function that is due, so that the caller sees it come out of the call: code
// kFaultlibRaiseCode, non-continuable, one parameter, the function's ordinal.  Free of
// windows.h, whose names would clash with the exports.  Windows code only.
#pragma once

#include <cstdint>
#include <optional>

#include "abi/faultlib32.h"
#include "hostenv/faultlib32/core/RaiseArming.h"

namespace faultlib::dll {

// The DLL's arming, made before DllMain runs; FaultlibRaiseIn and FaultlibReset change it.
extern core::RaiseArming g_arming;

// A call of an armed function reaches point, carrying code (none: no code): raises when its
// arming is due.  No lock is held while it raises.
void RaiseIfDue(core::Function function, core::RaisePoint point, std::optional<std::int32_t> code);

// The checks at both points of every interface call; unarmed, one relaxed load.
// A function without a report code.
inline void RaiseIfArmed(core::Function function, core::RaisePoint point)
{
    if (g_arming.MayRaise(function))
        RaiseIfDue(function, point, std::nullopt);
}
// A call with the report code in its argument.
inline void RaiseIfArmed(core::Function function, core::RaisePoint point, std::int32_t code)
{
    if (g_arming.MayRaise(function))
        RaiseIfDue(function, point, code);
}
// A report call: the record's code, none for a null record.
inline void RaiseIfArmed(core::Function function, core::RaisePoint point, const ErrorRec* record)
{
    if (g_arming.MayRaise(function))
        RaiseIfDue(function, point, record != nullptr ? std::optional<std::int32_t>(record->ErrorCode) : std::nullopt);
}

}  // namespace faultlib::dll
