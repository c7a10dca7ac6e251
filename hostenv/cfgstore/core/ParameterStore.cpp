// Reading the parameter file on first use and after every change.
#include "hostenv/cfgstore/core/ParameterStore.h"

namespace cfgstore {

std::string FaultText(const std::string& path, const LineFault& fault)
{
    return "cfgstore: line " + std::to_string(fault.Line) + " of " + path + ": " + fault.Reason;
}

std::vector<std::string> ParameterStore::Refresh(const std::string& path, FileAccess& files)
{
    const FileStamp stamp = files.Stamp(path);
    if (read_ && path == path_ && stamp == stamp_)
        return {};
    read_ = true;
    path_ = path;
    stamp_ = stamp;
    parameters_ = ParameterTable();
    if (!stamp.Exists)
        return {};
    const std::optional<std::string> text = files.Read(path);
    if (!text) {
        // Tried again at the next request (the file may be locked for a moment); reported
        // once for this version of the file.
        read_ = false;
        const bool reported = failedRead_ && failedPath_ == path && failedStamp_ == stamp;
        failedRead_ = true;
        failedPath_ = path;
        failedStamp_ = stamp;
        if (reported)
            return {};
        return {"cfgstore: " + path + ": cannot be read"};
    }
    failedRead_ = false;
    ParsedFile parsed = ParseParameterFile(*text);
    parameters_ = std::move(parsed.Parameters);
    std::vector<std::string> reports;
    reports.reserve(parsed.Faults.size());
    for (const LineFault& fault : parsed.Faults)
        reports.push_back(FaultText(path, fault));
    return reports;
}

std::string ParameterFilePath(const std::optional<std::string>& setting, std::string_view executablePath)
{
    if (setting && !setting->empty())
        return *setting;
    const std::size_t slash = executablePath.find_last_of("\\/");
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : executablePath.substr(0, slash + 1);
    return std::string(folder) + kDefaultFileName;
}

}  // namespace cfgstore
