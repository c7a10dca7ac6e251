// netport.ini on Windows: its stamp, its contents, and where it is.  Windows code only.
#pragma once

#include <optional>
#include <string>

#include "hostenv/ports/net/core/PortFileStore.h"

namespace netport::win32 {

class Win32PortFiles : public FileAccess {
public:
    FileStamp Stamp(const std::string& path) override;
    std::optional<std::string> Read(const std::string& path) override;
};

// The path as NETPORT_FILE and the host executable give it now.
std::string CurrentPortFilePath();

}  // namespace netport::win32
