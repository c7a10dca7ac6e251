// The ports of netport.ini, read at an open and again whenever the file changed.  The file
// system is reached through FileAccess so that the store runs anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostenv/ports/net/core/PortFile.h"

namespace netport {

// What tells one version of a file from another.
struct FileStamp {
    bool Exists = false;
    std::uint64_t WriteTime = 0;
    std::uint64_t Size = 0;

    bool operator==(const FileStamp& other) const
    {
        return Exists == other.Exists && WriteTime == other.WriteTime && Size == other.Size;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual FileStamp Stamp(const std::string& path) = 0;
    // The whole file; nullopt when it cannot be read.
    virtual std::optional<std::string> Read(const std::string& path) = 0;
};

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

    bool read_ = false;
    bool exists_ = false;  // at the last look
    std::string path_;
    FileStamp stamp_;
    PortFile file_;
    bool failedRead_ = false;
    std::string failedPath_;
    FileStamp failedStamp_;
};

// Where netport.ini is: the path in the setting (environment variable NETPORT_FILE) when it is
// given and not empty, otherwise netport.ini in the host executable's folder.
std::string PortFilePath(const std::optional<std::string>& setting, std::string_view executablePath);

constexpr const char* kFileVariable = "NETPORT_FILE";
constexpr const char* kDefaultFileName = "netport.ini";

}  // namespace netport
