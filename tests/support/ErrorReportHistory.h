// The reports that the stand-in error library (faultlib32.dll) processed, read back through
// its control exports FaultlibGetReportCount and FaultlibGetReport: one report, the reports
// since a count, the texts of one code.  The library keeps its last 256 reports; older ones are
// not read.  Windows tests and test programs only; header-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "abi/PString.h"
#include "hostenv/faultlib32/FaultlibControl.h"

namespace testing_support {

struct ErrorReport {
    std::int32_t Code = 0;
    std::string Text;  // the report's finished text
};

// The report processed back + 1 reports ago (0: the latest); none when the library has none.
inline std::optional<ErrorReport> ReadErrorReport(faultlib::control::GetReportFn getReport, std::int32_t back)
{
    std::uint8_t text[kPStringBufferSize] = {};
    ErrorReport report;
    if (getReport(back, &report.Code, text) == 0)
        return std::nullopt;
    report.Text = LoadPString(text);
    return report;
}

// The reports processed since the library's report count was `since` (0: since load or
// reset), oldest first.
inline std::vector<ErrorReport> ErrorReportsSince(faultlib::control::GetReportCountFn reportCount,
                                                  faultlib::control::GetReportFn getReport, std::int32_t since = 0)
{
    std::vector<ErrorReport> reports;
    for (std::int32_t back = reportCount() - since - 1; back >= 0; --back) {
        if (std::optional<ErrorReport> report = ReadErrorReport(getReport, back))
            reports.push_back(std::move(*report));
    }
    return reports;
}

// The finished texts of the reports of code among them, oldest first.
inline std::vector<std::string> ErrorReportTexts(faultlib::control::GetReportCountFn reportCount,
                                                 faultlib::control::GetReportFn getReport, std::int32_t code,
                                                 std::int32_t since = 0)
{
    std::vector<std::string> texts;
    for (ErrorReport& report : ErrorReportsSince(reportCount, getReport, since)) {
        if (report.Code == code)
            texts.push_back(std::move(report.Text));
    }
    return texts;
}

}  // namespace testing_support
