// Which calls of the error library's interface a test host has armed to raise a structured
// exception (FaultlibRaiseIn): the interface's functions, and its filter, the report code the
// calls must carry.  The arming itself is the host libraries' shared one
// (hostenv/common/RaiseArming.h) under a lock of the library's, so that it is safe to call
// from any thread.  Free of any platform: the DLL raises when TakeRaise says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "hostenv/common/RaiseArming.h"
#include "hostenv/faultlib32/core/Platform.h"

namespace faultlib::core {

// The interface functions, numbered by their ordinals.
enum class Function : std::int32_t {
    GetErrorInfoSize = 1,
    GetErrorInfoPtr = 2,
    ProcessErrorRec = 3,
    ProcessFormatErrorRec = 4,
    NeedProcessForCode = 5,
    CutErrorFileIfNeed = 6,
    IgnoreError = 7,
    ExceptError = 8,
    ClearErrorSpecials = 9,
    EnterProtocolStack = 10,
    LeaveProtocolStack = 11,
    LastError = 12,
    EnterNoOSMode = 13,
    NoOSMode = 14,
};

using hostenv::RaisePoint;

// The report code filter that lets every call raise.
constexpr std::int32_t kAnyCode = -1;

// The functions whose calls carry a report code (the record's, or their argument).
constexpr bool CarriesReportCode(Function function) noexcept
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

// The interface as its arming knows it.  A call brings the report code it carries (none: a
// call without one, such as a report call with a null record); it passes a filter of that
// code or of any code.  Functions without a code ignore the filter.
struct ArmedInterface {
    using Function = core::Function;
    using Call = std::optional<std::int32_t>;
    static constexpr std::string_view kFunctionNames[] = {
        "GetErrorInfoSize",   "GetErrorInfoPtr",    "ProcessErrorRec", "ProcessFormatErrorRec", "NeedProcessForCode",
        "CutErrorFileIfNeed", "IgnoreError",        "ExceptError",     "ClearErrorSpecials",    "EnterProtocolStack",
        "LeaveProtocolStack", "LastError",          "EnterNoOSMode",   "NoOSMode",
    };
    static bool Passes(Function function, std::int32_t reportCode, Call code) noexcept
    {
        return !CarriesReportCode(function) || reportCode == kAnyCode || code == reportCode;
    }
};
static_assert(std::size(ArmedInterface::kFunctionNames) == static_cast<std::size_t>(Function::NoOSMode),
              "one exported name per ordinal");

// The shared arming under a lock of the library's; MayRaise takes no lock.  Arm's filter is
// the report code the calls must carry (kAnyCode: every call; functions without a code: every
// call).
using RaiseArming = hostenv::LockedRaiseArming<ArmedInterface, Lock, ScopedLock>;

// The function exported under exactly that name; none for any other name.
inline std::optional<Function> FunctionByName(std::string_view name) noexcept
{
    return RaiseArming::FunctionByName(name);
}

}  // namespace faultlib::core
