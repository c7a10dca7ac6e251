// The words of a system error code, for the probe's messages.  Windows code only.
#pragma once

#include <windows.h>

#include <string>

namespace leaks {

// "system error 126: The specified module could not be found."
std::string DescribeSystemError(DWORD error);

}  // namespace leaks
