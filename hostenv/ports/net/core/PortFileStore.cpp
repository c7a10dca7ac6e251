// netport.ini read again when it changes.  Platform-free.
#include "hostenv/ports/net/core/PortFileStore.h"

#include <algorithm>

#include "hostenv/ports/net/core/Results.h"

namespace netport {

// Keeps the last parsed netport.ini and answers lookups from it, parsing again only when the
// watched file tells of a change. Find calls Refresh first and then searches file_.Ports, so an
// edit counts from the next lookup on. Refresh returns the reports of a change, and none when
// nothing changed.
std::vector<std::string> PortFileStore::Refresh(const std::string& path, FileAccess& files)
{
    using Change = hostenv::WatchedFile::Change;
    std::vector<std::string> reports;
    const hostenv::WatchedFile::Look look = watched_.Refresh(path, files);
    if (look.What == Change::None)
        return reports;
    if (look.What != Change::Read) {
        if (look.ReportUnreadable)
            reports.push_back(UnreadableFileText(path));
        // Drops the ports read earlier, so Find does not answer from a text that can no longer be
        // read.
        file_ = PortFile{};
        return reports;
    }
    file_ = ParsePortFile(look.Text);
    if (!file_.EncodingProblem.empty())
        reports.push_back("netport: " + path + ": " + file_.EncodingProblem);
    // Limits the reports for a badly broken file; the faults beyond the limit are told as one
    // count.
    const std::size_t reported = std::min(file_.Faults.size(), hostenv::kReportedLineFaults);
    for (std::size_t i = 0; i < reported; ++i)
        reports.push_back(LineFaultText(path, file_.Faults[i].Line, file_.Faults[i].Reason));
    if (file_.Faults.size() > reported)
        reports.push_back("netport: " + path + ": " + hostenv::MoreUnreadableLinesText(file_.Faults.size() - reported));
    // The faults have served once they are reported, while the ports stay for later lookups.
    file_.Faults.clear();
    file_.Faults.shrink_to_fit();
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
    lookup.Reports.push_back(NoEntryText(index, path, watched_.Exists()));
    return lookup;
}

std::string PortFilePath(const std::optional<std::string>& setting, std::string_view executablePath)
{
    return hostenv::FilePathFromSetting(setting, executablePath, kDefaultFileName);
}

}  // namespace netport
