// A driver call under the structured-exception guard: a raised report (or any other structured
// exception) leaving the driver becomes a description instead of ending the process.
// Windows code only.
#pragma once

#include <string>

#include "platform/SehGuard.h"

namespace slipctl {

// What a structured exception that left a driver call carried.
std::string DescribeRaised(const platform::SehRecord& record);

// Runs call(); true when it returned, false with *raised describing the exception otherwise.
template <class Call>
bool CallDriver(Call&& call, std::string* raised)
{
    platform::SehRecord record{};
    if (platform::SehGuarded(call, &record))
        return true;
    *raised = DescribeRaised(record);
    return false;
}

}  // namespace slipctl
