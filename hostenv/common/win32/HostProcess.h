// What a host library asks of the process it is loaded into: an environment variable, a
// module's file path.  Windows code only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace hostenv::win32 {

// The variable's value; a variable set to "" is there, with an empty value; one not set is
// nullopt.
std::optional<std::string> EnvironmentValue(const char* name);

// The full path of the module's file (null: the host executable); "" when unknown.
std::string ModuleFilePath(HMODULE module = nullptr);

}  // namespace hostenv::win32
