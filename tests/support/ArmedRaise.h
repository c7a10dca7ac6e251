// Whether a structured exception is the one a host library's test arming raises (the error
// library's FaultlibRaiseIn, the task library's TaskRaiseIn): the library's code,
// non-continuable, with the armed function's ordinal as its one parameter.  Windows tests only,
// header-only.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/SehGuard.h"

namespace testing_support {

inline ::testing::AssertionResult RaisedBy(const platform::SehRecord& r, std::uint32_t code, std::int32_t ordinal)
{
    if (r.Code == code && r.Flags == EXCEPTION_NONCONTINUABLE && r.ParameterCount == 1 &&
        r.Parameters[0] == static_cast<std::uintptr_t>(ordinal))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "exception 0x" << r.Code << ", flags " << r.Flags << ", "
                                         << std::dec << r.ParameterCount << " parameters, first " << r.Parameters[0]
                                         << "; expected 0x" << std::hex << code << ", non-continuable, ordinal "
                                         << std::dec << ordinal;
}

}  // namespace testing_support
