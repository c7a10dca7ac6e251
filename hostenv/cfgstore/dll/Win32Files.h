// The parameter file on Windows: read as the host libraries read their own text files, and
// where it is.  Windows code only.
#pragma once

#include <string>

#include "hostenv/common/win32/TextFiles.h"

namespace cfgstore::dll {

using Win32Files = hostenv::win32::TextFiles;

// The parameter file's path as the setting and the host executable give it now.
std::string CurrentParameterFilePath();

}  // namespace cfgstore::dll
