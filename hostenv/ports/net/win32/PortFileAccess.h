// netport.ini on Windows: read as the host libraries read their own text files, and where it
// is.  Windows code only.
#pragma once

#include <cstdint>
#include <string>

#include "hostenv/common/win32/TextFiles.h"
#include "hostenv/ports/net/core/PortFileStore.h"

namespace netport::win32 {

class Win32PortFiles : public hostenv::win32::TextFiles {
public:
    Win32PortFiles() : TextFiles(kMaxPortFileBytes) {}
};

// The path as NETPORT_FILE and the host executable give it now.
std::string CurrentPortFilePath();

}  // namespace netport::win32
