// netport.ini read again when it changes.  Platform-free.
#include "hostenv/ports/net/core/PortFileStore.h"

#include "hostenv/ports/net/core/Results.h"

namespace netport {

std::vector<std::string> PortFileStore::Refresh(const std::string& path, FileAccess& files)
{
    std::vector<std::string> reports;
    const FileStamp stamp = files.Stamp(path);
    exists_ = stamp.Exists;
    if (read_ && path == path_ && stamp == stamp_)
        return reports;
    if (!stamp.Exists) {
        read_ = true;
        path_ = path;
        stamp_ = stamp;
        file_ = PortFile{};
        failedRead_ = false;
        return reports;
    }
    const std::optional<std::string> text = files.Read(path);
    if (!text) {
        // Reported once for this path and version; tried again at the next open.
        if (!failedRead_ || failedPath_ != path || failedStamp_ != stamp)
            reports.push_back(UnreadableFileText(path));
        failedRead_ = true;
        failedPath_ = path;
        failedStamp_ = stamp;
        read_ = false;
        file_ = PortFile{};
        return reports;
    }
    failedRead_ = false;
    read_ = true;
    path_ = path;
    stamp_ = stamp;
    file_ = ParsePortFile(*text);
    for (const LineFault& fault : file_.Faults)
        reports.push_back(LineFaultText(path, fault.Line, fault.Reason));
    return reports;
}

PortLookup PortFileStore::Find(const std::string& path, std::uint8_t index, FileAccess& files)
{
    PortLookup lookup;
    lookup.Reports = Refresh(path, files);
    const auto found = file_.Ports.find(index);
    if (found != file_.Ports.end()) {
        lookup.Found = true;
        lookup.Entry = found->second;
        return lookup;
    }
    lookup.Reports.push_back(NoEntryText(index, path, exists_));
    return lookup;
}

std::string PortFilePath(const std::optional<std::string>& setting, std::string_view executablePath)
{
    if (setting && !setting->empty())
        return *setting;
    const std::size_t slash = executablePath.find_last_of("\\/");
    const std::string folder = slash == std::string_view::npos ? std::string() : std::string(executablePath.substr(0, slash + 1));
    return folder + kDefaultFileName;
}

}  // namespace netport
