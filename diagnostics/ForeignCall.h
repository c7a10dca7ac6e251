// Calls into foreign code (a port driver, a host library) on Windows.  A structured exception
// that leaves the call is caught right at it and continues as a ForeignException, so the
// driver's own frames unwind normally (releasing locks and brackets) and the exception
// boundary raises it again, unchanged, towards the host.
#pragma once

#include <utility>

#include "diagnostics/ForeignException.h"
#include "platform/SehGuard.h"

namespace diagnostics {

template <class Call>
void CallForeign(Call&& call)
{
    platform::SehRecord record{};
    if (platform::SehGuarded(std::forward<Call>(call), &record))
        return;
    StructuredExceptionRecord foreign;
    foreign.Code = record.Code;
    foreign.Flags = record.Flags;
    foreign.Address = record.Address;
    foreign.ParameterCount = record.ParameterCount > 15 ? 15 : record.ParameterCount;
    for (std::uint32_t i = 0; i < foreign.ParameterCount; ++i)
        foreign.Parameters[i] = record.Parameters[i];
    throw ForeignException(foreign);
}

}  // namespace diagnostics
