// netport.ini on Windows: read as the host libraries read their own text files, and where it
// is.  Windows code only.
#pragma once

#include <cstdint>
#include <string>

#include "hostenv/common/win32/TextFiles.h"

namespace netport::win32 {

// Larger files are no netport.ini: they read as unreadable.
constexpr std::uint64_t kMaxPortFileBytes = 16 * 1024 * 1024;

class Win32PortFiles : public hostenv::win32::TextFiles {
public:
    Win32PortFiles() : TextFiles(kMaxPortFileBytes) {}
};

// The path as NETPORT_FILE and the host executable give it now.
std::string CurrentPortFilePath();

}  // namespace netport::win32
