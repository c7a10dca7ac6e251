// An environment variable of this process set for one scope.  Windows tests only.
#include "hostenv/faultlib32/tests/win32/ScopedEnvironment.h"

#include <windows.h>

namespace faultlib::testing {

namespace {

// Keeps a variable's old value, sets or removes it, and restores it on destruction, with nullopt
// standing for a variable that did not exist.
std::optional<std::string> Variable(const char* name)
{
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::string value(needed, '\0');
    const DWORD n = GetEnvironmentVariableA(name, value.data(), needed);
    // needed includes the terminating null and n does not: "abc" gives 4, then 3. If the value
    // grew in between, the result is empty.
    value.resize(n < needed ? n : 0);
    return value;
}

void SetVariable(const char* name, const std::optional<std::string>& value)
{
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : name_(name), old_(Variable(name))
{
    SetVariable(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetVariable(name_.c_str(), old_); }

}  // namespace faultlib::testing
