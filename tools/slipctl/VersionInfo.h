// The version resource and the exports of a loaded driver library, as text.  Windows code only.
#pragma once

#include <windows.h>

#include <string>

namespace slipctl {

// The library's path, FileDescription, ProductName, FileVersion and each export with its
// ordinal; *complete is false when an export is missing or has another ordinal.
std::string DescribeLibrary(HMODULE module, bool* complete);

}  // namespace slipctl
