// The parameters of one file, read on first use and again whenever the file changes
// (hostenv/common/WatchedFile.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostenv/cfgstore/core/ParameterFile.h"
#include "hostenv/common/WatchedFile.h"

namespace cfgstore {

using hostenv::FileAccess;
using hostenv::FileStamp;

// The report text of one fault: "cfgstore: line N of FILE: reason".
std::string FaultText(const std::string& path, const LineFault& fault);

// Unreadable lines reported one by one for each version of the file; the rest are counted in
// one more report.
constexpr std::size_t kReportedFaults = hostenv::kReportedLineFaults;
// The largest parameter file read, in bytes; a larger one holds no parameter and is reported.
constexpr std::uint64_t kMaxParameterFileBytes = 16 * 1024 * 1024;

class ParameterStore {
public:
    // Reads the file at path again when it is another file, or its stamp changed, since the
    // last read.  Answers the report texts of the faults of that read, once per version of
    // the file: the first kReportedFaults unreadable lines one by one, then one report of how
    // many more were skipped.  A missing or empty file holds no parameter; so does a file
    // that exists but cannot be read, or is larger than kMaxParameterFileBytes, which is
    // reported once per version and looked at again at the next call.
    std::vector<std::string> Refresh(const std::string& path, FileAccess& files);

    const ParameterValue* Find(std::string_view key, std::int32_t set, std::int32_t number) const
    {
        return parameters_.Find(key, set, number);
    }

private:
    hostenv::WatchedFile file_;
    ParameterTable parameters_;
};

// Where the parameter file is: the path in the setting (environment variable CFGSTORE_FILE)
// when it is given and not empty, otherwise cfgstore.ini in the host executable's folder.
std::string ParameterFilePath(const std::optional<std::string>& setting, std::string_view executablePath);

constexpr const char* kFileVariable = "CFGSTORE_FILE";
constexpr const char* kDefaultFileName = "cfgstore.ini";

}  // namespace cfgstore
