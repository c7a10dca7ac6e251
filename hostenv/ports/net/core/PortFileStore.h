// The ports of netport.ini, read at an open and again whenever the file changed
// (hostenv/common/WatchedFile.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostenv/common/WatchedFile.h"
#include "hostenv/ports/net/core/PortFile.h"

namespace netport {

using hostenv::FileAccess;
using hostenv::FileStamp;

// What an open learns of the file.
struct PortLookup {
    bool Found = false;
    PortEntry Entry;
    // Reports to make: every fault of a version of the file read for the first time, then, when
    // the port is not found, why.
    std::vector<std::string> Reports;
};

class PortFileStore {
public:
    // Reads the file at path again when it is another file, or its stamp changed, since the
    // last read, and looks the port up.  Each unreadable line is reported once per version of
    // the file; a file that exists but cannot be read is reported once and read again at the
    // next open.
    PortLookup Find(const std::string& path, std::uint8_t index, FileAccess& files);

private:
    std::vector<std::string> Refresh(const std::string& path, FileAccess& files);

    hostenv::WatchedFile watched_;
    PortFile file_;
};

// Where netport.ini is: the path in the setting (environment variable NETPORT_FILE) when it is
// given and not empty, otherwise netport.ini in the host executable's folder.
std::string PortFilePath(const std::optional<std::string>& setting, std::string_view executablePath);

constexpr const char* kFileVariable = "NETPORT_FILE";
constexpr const char* kDefaultFileName = "netport.ini";
// Larger files are no netport.ini: they read as unreadable.
constexpr std::uint64_t kMaxPortFileBytes = 16 * 1024 * 1024;

}  // namespace netport
