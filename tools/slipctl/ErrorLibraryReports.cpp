// Reading back the error library's reports of this run.
#include "tools/slipctl/ErrorLibraryReports.h"

#include <windows.h>

#include "abi/PString.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "platform/SehGuard.h"

namespace slipctl {
namespace {

// Works out which reports are new by comparing the library's report count with the count
// remembered at the last mark, then fetches those reports by their distance from the newest. Both
// exports are called under an exception guard, so a fault inside the library costs reports but
// does not end the program. This limit caps how far back one reading goes.
constexpr std::int32_t kHistoryLength = 256;

}  // namespace

ErrorLibraryReports::ErrorLibraryReports()
{
    // This only looks up a library already in the process and takes no reference to it, so it must
    // be loaded before construction and stay loaded while this object is used.
    HMODULE library = GetModuleHandleA("faultlib32.dll");
    if (library == nullptr)
        return;
    count_ = hostenv::win32::ResolveExport<faultlib::control::GetReportCountFn>(library, faultlib::control::kGetReportCount);
    report_ = hostenv::win32::ResolveExport<faultlib::control::GetReportFn>(library, faultlib::control::kGetReport);
    // Comes after the exports are resolved, because Mark counts through count_.
    Mark();
}

std::int32_t ErrorLibraryReports::Count() const
{
    std::int32_t count = 0;
    // A missing export or a raised exception counts as 0 reports. If that happens in Mark, every
    // report the library holds later looks new.
    if (count_ == nullptr || !platform::SehGuarded([&] { count = count_(); }, nullptr))
        return 0;
    return count;
}

void ErrorLibraryReports::Mark() { start_ = Count(); }

std::vector<ErrorReport> ErrorLibraryReports::Since() const
{
    std::vector<ErrorReport> reports;
    if (!Available())
        return reports;
    std::int32_t fresh = Count() - start_;
    if (fresh > kHistoryLength)
        fresh = kHistoryLength;
    // Index 0 is the newest report, so counting down gives oldest first. With 10 reports at the
    // mark and 13 now, fresh is 3 and indexes 2, 1 and 0 are read; a count that fell makes fresh
    // negative and nothing is read.
    for (std::int32_t back = fresh - 1; back >= 0; --back) {
        ErrorReport report;
        std::uint8_t text[kPStringBufferSize] = {};
        Bool8 found = 0;
        // One report that cannot be fetched is left out, and the later ones are still read.
        if (!platform::SehGuarded([&] { found = report_(back, &report.Code, text); }, nullptr) || found == 0)
            continue;
        report.Text = LoadPString(text);
        reports.push_back(std::move(report));
    }
    return reports;
}

std::string DescribeReports(const ErrorLibraryReports& reports)
{
    if (!reports.Available())
        return "  the error library keeps no report history here; look in its error file (faultlib32.log)\n";
    const std::vector<ErrorReport> list = reports.Since();
    if (list.empty())
        return "  the error library had no report in this run\n";
    std::string text = "  the error library's reports of this run:\n";
    for (const ErrorReport& report : list)
        text += "    code " + std::to_string(report.Code) + ": " + report.Text + "\n";
    return text;
}

}  // namespace slipctl
