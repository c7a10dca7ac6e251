// The reports the error library processed while slipctl ran, read back through the control
// exports of the stand-in faultlib32.dll (FaultlibGetReportCount, FaultlibGetReport), which the
// driver imports.  An error library without them has no history to show.  Windows code only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostenv/faultlib32/FaultlibControl.h"

namespace slipctl {

struct ErrorReport {
    std::int32_t Code = 0;
    std::string Text;
};

class ErrorLibraryReports {
public:
    // Finds the loaded faultlib32.dll and remembers how many reports it holds now.
    ErrorLibraryReports();

    // The library has a report history.
    bool Available() const { return count_ != nullptr && report_ != nullptr; }
    // The reports processed since construction (or since the last Mark), oldest first; at most
    // the library's last 256.
    std::vector<ErrorReport> Since() const;
    // From now on.
    void Mark();

private:
    std::int32_t Count() const;

    faultlib::control::GetReportCountFn count_ = nullptr;
    faultlib::control::GetReportFn report_ = nullptr;
    std::int32_t start_ = 0;
};

// "  code 3653: Host DLL nosuch.dll loading error 126" per report, or a line saying there are
// none / no history; each line ends with a line end.
std::string DescribeReports(const ErrorLibraryReports& reports);

}  // namespace slipctl
