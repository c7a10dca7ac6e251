// The structured exception that a test host arms with FaultlibRaiseIn, raised from inside the
// interface function that is due, so that the caller sees it come out of the call: code
// kFaultlibRaiseCode, non-continuable, one parameter, the function's ordinal.  Free of
// windows.h, whose names would clash with the exports.  Windows code only.
#pragma once

#include <cstdint>

#include "abi/faultlib32.h"
#include "hostenv/faultlib32/core/RaiseArming.h"

namespace faultlib::dll {

// A call of a function without a report code reaches point: raises when its arming is due.
// Unarmed, it costs one relaxed load.
void RaiseIfArmed(core::Function function, core::RaisePoint point);
// The same for a call with the report code in its argument.
void RaiseIfArmed(core::Function function, core::RaisePoint point, std::int32_t code);
// The same for a report call: the record's code, none for a null record.
void RaiseIfArmed(core::Function function, core::RaisePoint point, const ErrorRec* record);

}  // namespace faultlib::dll
