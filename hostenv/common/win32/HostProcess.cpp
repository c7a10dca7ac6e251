// Environment variables.  Windows code only.
#include "hostenv/common/win32/HostProcess.h"

#include <windows.h>

#include <vector>

namespace hostenv::win32 {

// Asks for the size first, terminator included: a variable set to "" needs 1 and one not set gives
// 0, which is how the two are told apart.
std::optional<std::string> EnvironmentValue(const char* name)
{
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::vector<char> value(needed, '\0');
    const DWORD n = GetEnvironmentVariableA(name, value.data(), needed);
    if (n >= needed)
        return std::nullopt;
    return std::string(value.data(), n);
}

}  // namespace hostenv::win32
