// The structured exception that a test host arms with FaultlibRaiseIn.  Windows code only.
#include "hostenv/faultlib32/dll/ArmedRaise.h"

#include <windows.h>

#include <memory>

#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/faultlib32/host/HostServices.h"

namespace faultlib::dll {

namespace {

// A lock of its own: arming never waits for the library's work.
const std::unique_ptr<core::Lock> g_armingLock = host::MakeSystemLock();

}  // namespace

core::RaiseArming g_arming{*g_armingLock};

void RaiseIfDue(core::Function function, core::RaisePoint point, std::optional<std::int32_t> code)
{
    if (!g_arming.TakeRaise(function, point, code))
        return;
    const ULONG_PTR ordinal = static_cast<ULONG_PTR>(function);
    RaiseException(control::kFaultlibRaiseCode, EXCEPTION_NONCONTINUABLE, 1, &ordinal);
}

}  // namespace faultlib::dll
