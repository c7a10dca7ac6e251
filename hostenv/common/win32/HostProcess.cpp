// Environment variables and module paths.  Windows code only.
#include "hostenv/common/win32/HostProcess.h"

#include <vector>

namespace hostenv::win32 {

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

std::string ModuleFilePath(HMODULE module)
{
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(module, path, sizeof(path));
    return n > 0 && n < sizeof(path) ? std::string(path, n) : std::string();
}

}  // namespace hostenv::win32
