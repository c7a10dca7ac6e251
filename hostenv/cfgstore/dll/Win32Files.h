// The parameter file on Windows: read as the host libraries read their own text files, and
// where it is.  Windows code only.
#pragma once

#include <string>

#include "hostenv/cfgstore/core/ParameterStore.h"
#include "hostenv/common/win32/TextFiles.h"

namespace cfgstore::dll {

// A file that grows past the largest parameter file while it is read reads as unreadable.
class Win32Files : public hostenv::win32::TextFiles {
public:
    Win32Files() : TextFiles(kMaxParameterFileBytes) {}
};

// The parameter file's path as the setting and the host executable give it now.
std::string CurrentParameterFilePath();

}  // namespace cfgstore::dll
