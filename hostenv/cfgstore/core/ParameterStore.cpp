// Reading the parameter file on first use and after every change.
#include "hostenv/cfgstore/core/ParameterStore.h"

namespace cfgstore {

// Keeps the parameter table in step with the file on disk and words the messages about it. Refresh
// asks the watched file what changed, returns at once when nothing did, and otherwise builds the
// table anew from the whole text. The messages are returned to the caller, not written here.
std::string FaultText(const std::string& path, const LineFault& fault)
{
    return "cfgstore: line " + std::to_string(fault.Line) + " of " + path + ": " + fault.Reason;
}

std::vector<std::string> ParameterStore::Refresh(const std::string& path, FileAccess& files)
{
    using Change = hostenv::WatchedFile::Change;
    hostenv::WatchedFile::Look look = file_.Refresh(path, files, kMaxParameterFileBytes);
    if (look.What == Change::None)
        return {};
    // Emptied before the kind of change is looked at, so a file that has gone missing or cannot be
    // read leaves no parameters, not the old ones. Pointers into the former table end here.
    parameters_ = ParameterTable();
    if (look.What == Change::Missing)
        return {};
    if (look.What == Change::Unreadable) {
        if (!look.ReportUnreadable)
            return {};
        if (look.TooLarge)
            return {"cfgstore: " + path + ": " + std::to_string(look.Size) + " bytes, larger than the " +
                    std::to_string(kMaxParameterFileBytes) + " a parameter file may hold: not read"};
        return {"cfgstore: " + path + ": cannot be read"};
    }
    ParsedFile parsed = ParseParameterFile(look.Text, kReportedFaults);
    look.Text = std::string();  // the table holds what is needed
    parameters_ = std::move(parsed.Parameters);
    if (!parsed.EncodingProblem.empty())
        return {"cfgstore: " + path + ": " + parsed.EncodingProblem};
    std::vector<std::string> reports;
    reports.reserve(parsed.Faults.size() + 1);
    for (const LineFault& fault : parsed.Faults)
        reports.push_back(FaultText(path, fault));
    // Cannot go below zero, since every kept fault is also counted. With 25 bad lines and 10 kept,
    // one closing message covers the other 15.
    const std::size_t more = parsed.FaultCount - parsed.Faults.size();
    if (more > 0)
        reports.push_back("cfgstore: " + path + ": " + hostenv::MoreUnreadableLinesText(more));
    return reports;
}

std::string ParameterFilePath(const std::optional<std::string>& setting, std::string_view executablePath)
{
    return hostenv::FilePathFromSetting(setting, executablePath, kDefaultFileName);
}

}  // namespace cfgstore
