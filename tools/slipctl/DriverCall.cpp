// The words for a structured exception that left a driver call.  Windows code only.
#include "tools/slipctl/DriverCall.h"

#include <cstdio>

#include "abi/sp298.h"

namespace slipctl {

// Turns the record of a caught structured exception into one line of text: the driver's own report
// number and message when the second parameter carries an IExceptionInfo pointer, the bare code
// and address otherwise.
std::string DescribeRaised(const platform::SehRecord& record)
{
    char line[96];
    if (record.Code == kDriverExceptionCode && record.ParameterCount >= 2 && record.Parameters[1] != 0) {
        auto* info = reinterpret_cast<IExceptionInfo*>(record.Parameters[1]);
        const char* text = info->GetErrorText();
        std::snprintf(line, sizeof line, "the driver raised report %d: ", static_cast<int>(info->GetErrorCode()));
        // A null text counts as empty, because a std::string must not be built from a null
        // pointer.
        return line + std::string(text != nullptr ? text : "");
    }
    std::snprintf(line, sizeof line, "structured exception 0x%08X at 0x%08X in a driver call",
                  static_cast<unsigned>(record.Code), static_cast<unsigned>(record.Address));
    return line;
}

}  // namespace slipctl
