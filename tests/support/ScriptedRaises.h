// Host-library functions that raise, for native white-box tests: a function armed here throws
// the ForeignException that the foreign-call guard makes, on Windows, of a structured exception
// raised inside the call.  The driver code above the call sees exactly what it sees there.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "diagnostics/ForeignException.h"

namespace testing_support {

class ScriptedRaises {
public:
    static constexpr std::uint32_t kCode = 0xE0001357u;

    // The next count calls of function raise.  Names are the library's function names; a fake
    // may also check "Name CODE" (a report function for one code) or "Name after" (once the
    // call has done its work).
    void Arm(const std::string& function, int count = 1) { Armed[function] = count; }
    void Disarm() { Armed.clear(); }

    // Called by the fake at the point named; throws when that point is armed.
    void At(const std::string& point)
    {
        auto it = Armed.find(point);
        if (it == Armed.end() || it->second <= 0)
            return;
        --it->second;
        throw diagnostics::ForeignException(Record());
    }

    static diagnostics::StructuredExceptionRecord Record()
    {
        diagnostics::StructuredExceptionRecord record{};
        record.Code = kCode;
        record.Flags = 1;
        record.ParameterCount = 1;
        record.Parameters[0] = 0x57;
        return record;
    }

private:
    std::map<std::string, int> Armed;
};

// True when the exception is the one ScriptedRaises throws.
inline bool IsScriptedRaise(const diagnostics::ForeignException& e)
{
    return e.record().Code == ScriptedRaises::kCode && e.record().Parameters[0] == 0x57;
}

}  // namespace testing_support
