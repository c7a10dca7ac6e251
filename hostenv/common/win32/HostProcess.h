// What a host library asks of the process it is loaded into: an environment variable (a
// module's file name is platform::ModuleFileName).  Windows code only.
#pragma once

#include <optional>
#include <string>

namespace hostenv::win32 {

// The variable's value; a variable set to "" is there, with an empty value; one not set is
// nullopt.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace hostenv::win32
