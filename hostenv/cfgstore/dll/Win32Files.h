// The parameter file on Windows: its stamp, its contents, and where it is.  Windows code only.
#pragma once

#include <string>

#include "hostenv/cfgstore/core/ParameterStore.h"

namespace cfgstore::dll {

class Win32Files : public FileAccess {
public:
    FileStamp Stamp(const std::string& path) override;
    std::optional<std::string> Read(const std::string& path) override;
};

// The parameter file's path as the setting and the host executable give it now.
std::string CurrentParameterFilePath();

}  // namespace cfgstore::dll
