// Loading of the test host's libraries.
#include "tests/driver/DriverHost.h"

namespace testhost {

template <class Fn>
static void Resolve(HMODULE module, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool ErrorLibraryControl::Load()
{
    Module = LoadLibraryA("faultlib32.dll");
    if (Module == nullptr)
        return false;
    namespace c = faultlib::control;
    Resolve(Module, SetRule, c::kSetRule);
    Resolve(Module, SetDefaultRule, c::kSetDefaultRule);
    Resolve(Module, Reset, c::kReset);
    Resolve(Module, ProtocolDepth, c::kGetProtocolDepth);
    Resolve(Module, ReportCount, c::kGetReportCount);
    Resolve(Module, GetReport, c::kGetReport);
    Resolve(Module, SetErrorFile, c::kSetErrorFile);
    Resolve(Module, RaiseIn, c::kRaiseIn);
    Resolve(Module, RaiseCount, c::kGetRaiseCount);
    return SetRule && SetDefaultRule && Reset && ProtocolDepth && ReportCount && GetReport && SetErrorFile && RaiseIn &&
           RaiseCount;
}

void ErrorLibraryControl::Free()
{
    if (Module != nullptr)
        FreeLibrary(Module);
    Module = nullptr;
}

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
    for (std::int32_t back = ReportCount() - 1; back >= 0; --back)
        if (Report(back, seen, text) && seen == code)
            texts.push_back(text);
    return texts;
}

bool DriverExports::Load(const char* fileName)
{
    Module = LoadLibraryA(fileName);
    if (Module == nullptr)
        return false;
    Resolve(Module, InitPrinter, "InitPrinter");
    Resolve(Module, Done, "Done");
    Resolve(Module, GetStatus, "GetStatus");
    Resolve(Module, CancelPrint, "CancelPrint");
    Resolve(Module, PrintingWithRes, "PrintingWithRes");
    Resolve(Module, Printing, "Printing");
    Resolve(Module, OpenDrawer, "OpenDrawer");
    return InitPrinter && Done && GetStatus && CancelPrint && PrintingWithRes && Printing && OpenDrawer;
}

void DriverExports::Free()
{
    if (Module != nullptr)
        FreeLibrary(Module);
    Module = nullptr;
}

}  // namespace testhost
