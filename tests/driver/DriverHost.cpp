// Loading of the test host's libraries.
#include "tests/driver/DriverHost.h"

#include <optional>

#include "tests/support/ErrorReportHistory.h"

namespace testhost {

// True means all nine control functions were found, so callers can use the pointers without null
// checks. The check comes after the last lookup, so false can leave some of them set.
bool ErrorLibraryControl::Load()
{
    if (!LoadModule("faultlib32.dll"))
        return false;
    namespace c = faultlib::control;
    Resolve(SetRule, c::kSetRule);
    Resolve(SetDefaultRule, c::kSetDefaultRule);
    Resolve(Reset, c::kReset);
    Resolve(ProtocolDepth, c::kGetProtocolDepth);
    Resolve(ReportCount, c::kGetReportCount);
    Resolve(GetReport, c::kGetReport);
    Resolve(SetErrorFile, c::kSetErrorFile);
    Resolve(RaiseIn, c::kRaiseIn);
    Resolve(RaiseCount, c::kGetRaiseCount);
    return SetRule && SetDefaultRule && Reset && ProtocolDepth && ReportCount && GetReport && SetErrorFile && RaiseIn &&
           RaiseCount;
}

// With back = 0 this reads the newest report. When there is no such report, code and text keep the
// caller's values, so test the result before using them.
bool ErrorLibraryControl::Report(std::int32_t back, std::int32_t& code, std::string& text) const
{
    const std::optional<testing_support::ErrorReport> report = testing_support::ReadErrorReport(GetReport, back);
    if (!report)
        return false;
    code = report->Code;
    text = report->Text;
    return true;
}

// Calls through ReportCount and GetReport, so Load must have succeeded first.
std::vector<std::string> ErrorLibraryControl::Texts(std::int32_t code) const
{
    return testing_support::ErrorReportTexts(ReportCount, GetReport, code);
}

bool DriverExports::Load(const char* fileName)
{
    if (!LoadModule(fileName))
        return false;
    Resolve(InitPrinter, "InitPrinter");
    Resolve(Done, "Done");
    Resolve(GetStatus, "GetStatus");
    Resolve(CancelPrint, "CancelPrint");
    Resolve(PrintingWithRes, "PrintingWithRes");
    Resolve(Printing, "Printing");
    Resolve(OpenDrawer, "OpenDrawer");
    // One missing export fails the whole load, even if the test at hand never calls it.
    return InitPrinter && Done && GetStatus && CancelPrint && PrintingWithRes && Printing && OpenDrawer;
}

}  // namespace testhost
