// The parameters of one file, read on first use and again whenever the file changes.  The
// file system is reached through FileAccess so that the store runs anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostenv/cfgstore/core/ParameterFile.h"

namespace cfgstore {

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

// The report text of one fault: "cfgstore: line N of FILE: reason".
std::string FaultText(const std::string& path, const LineFault& fault);

class ParameterStore {
public:
    // Reads the file at path again when it is another file, or its stamp changed, since the
    // last read.  Answers the report texts of the faults of that read: each unreadable line is
    // reported once per version of the file.  A missing or empty file holds no parameter; so
    // does a file that exists but cannot be read, which is reported once and read again at
    // the next call.
    std::vector<std::string> Refresh(const std::string& path, FileAccess& files);

    const ParameterValue* Find(std::string_view key, std::int32_t set, std::int32_t number) const
    {
        return parameters_.Find(key, set, number);
    }

private:
    bool read_ = false;
    std::string path_;
    FileStamp stamp_;
    ParameterTable parameters_;
    bool failedRead_ = false;
    std::string failedPath_;
    FileStamp failedStamp_;
};

// Where the parameter file is: the path in the setting (environment variable CFGSTORE_FILE)
// when it is given and not empty, otherwise cfgstore.ini in the host executable's folder.
std::string ParameterFilePath(const std::optional<std::string>& setting, std::string_view executablePath);

constexpr const char* kFileVariable = "CFGSTORE_FILE";
constexpr const char* kDefaultFileName = "cfgstore.ini";

}  // namespace cfgstore
