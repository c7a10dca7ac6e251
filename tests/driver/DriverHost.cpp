// Loading of the test host's libraries.
#include "tests/driver/DriverHost.h"

namespace testhost {

// Binds the exports of the error library and of a driver to function pointers and turns raw report
// records into strings. Both Load methods succeed only when every pointer they resolve is set.
// Texts builds on Report, and both need a successful Load first.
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

// The library fills buffer with a length byte followed by the characters, so 256 bytes hold the
// longest text of 255. When GetReport refuses, text keeps its old value.
bool ErrorLibraryControl::Report(std::int32_t back, std::int32_t& code, std::string& text) const
{
    std::uint8_t buffer[256] = {};
    if (!GetReport(back, &code, buffer))
        return false;
    text.assign(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
    return true;
}

std::vector<std::string> ErrorLibraryControl::Texts(std::int32_t code) const
{
    std::vector<std::string> texts;
    std::int32_t seen = 0;
    std::string text;
    // Index 0 is the newest report, so counting down from ReportCount() - 1 yields the oldest
    // first. The code in seen is compared only after Report succeeded.
    for (std::int32_t back = ReportCount() - 1; back >= 0; --back)
        if (Report(back, seen, text) && seen == code)
            texts.push_back(text);
    return texts;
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
    return InitPrinter && Done && GetStatus && CancelPrint && PrintingWithRes && Printing && OpenDrawer;
}

}  // namespace testhost
