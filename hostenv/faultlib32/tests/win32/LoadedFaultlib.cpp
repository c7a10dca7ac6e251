// faultlib32.dll loaded at run time by name.  Windows tests only.
#include "hostenv/faultlib32/tests/win32/LoadedFaultlib.h"

namespace faultlib::testing {

// Loads faultlib32.dll by name and looks up its functions into two tables, Api for the interface
// and Ctl for the control functions. The constructor finds them by name; the two lists here pair
// names with ordinals for checks of the export table. A failed load or lookup is recorded in
// Missing instead of stopping the work, so one message can name all that is absent. The object
// holds the module until it is destroyed.
const ExportName kInterfaceExports[14] = {
    {"GetErrorInfoSize", 1},    {"GetErrorInfoPtr", 2},     {"ProcessErrorRec", 3},    {"ProcessFormatErrorRec", 4},
    {"NeedProcessForCode", 5},  {"CutErrorFileIfNeed", 6},  {"IgnoreError", 7},        {"ExceptError", 8},
    {"ClearErrorSpecials", 9},  {"EnterProtocolStack", 10}, {"LeaveProtocolStack", 11}, {"LastError", 12},
    {"EnterNoOSMode", 13},      {"NoOSMode", 14},
};

// Control ordinals start at 100, well clear of the interface, which ends at 14.
const ExportName kControlExports[12] = {
    {control::kSetRule, 100},           {control::kSetDefaultRule, 101}, {control::kReset, 102},
    {control::kGetProtocolDepth, 103},  {control::kGetNoOSDepth, 104},   {control::kGetReportCount, 105},
    {control::kGetReport, 106},         {control::kGetCutCalls, 107},    {control::kSetErrorFile, 108},
    {control::kSetErrorFileLimit, 109}, {control::kRaiseIn, 110},        {control::kGetRaiseCount, 111},
};

namespace {

// Fn is deduced from the table member, so the address is cast to whatever type that member has.
// The compiler cannot check that the name fits the member; a wrong pair still builds. A name that
// is not found leaves fn as it was.
template <typename Fn>
void Resolve(HMODULE module, const char* name, Fn& fn, std::vector<std::string>& missing)
{
    const FARPROC found = GetProcAddress(module, name);
    if (found == nullptr) {
        missing.push_back(name);
        return;
    }
    // Through void(*)(): the one function pointer type GCC lets any other be cast from.
    fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

LoadedFaultlib::LoadedFaultlib() : module_(LoadLibraryA("faultlib32.dll"))
{
    if (module_ == nullptr) {
        Missing.push_back("faultlib32.dll (LoadLibraryA error " + std::to_string(GetLastError()) + ")");
        // No function is looked up in this case, and Missing holds just this one entry. Callers
        // must check for a complete load before they call through either table.
        return;
    }
    auto& m = Missing;
    Resolve(module_, "GetErrorInfoSize", Api.GetErrorInfoSize, m);
    Resolve(module_, "GetErrorInfoPtr", Api.GetErrorInfoPtr, m);
    Resolve(module_, "ProcessErrorRec", Api.ProcessErrorRec, m);
    Resolve(module_, "ProcessFormatErrorRec", Api.ProcessFormatErrorRec, m);
    Resolve(module_, "NeedProcessForCode", Api.NeedProcessForCode, m);
    Resolve(module_, "CutErrorFileIfNeed", Api.CutErrorFileIfNeed, m);
    Resolve(module_, "IgnoreError", Api.IgnoreError, m);
    Resolve(module_, "ExceptError", Api.ExceptError, m);
    Resolve(module_, "ClearErrorSpecials", Api.ClearErrorSpecials, m);
    Resolve(module_, "EnterProtocolStack", Api.EnterProtocolStack, m);
    Resolve(module_, "LeaveProtocolStack", Api.LeaveProtocolStack, m);
    Resolve(module_, "LastError", Api.LastError, m);
    Resolve(module_, "EnterNoOSMode", Api.EnterNoOSMode, m);
    Resolve(module_, "NoOSMode", Api.NoOSMode, m);
    // From here the names come from the control constants, the same ones that kControlExports
    // uses.
    Resolve(module_, control::kSetRule, Ctl.SetRule, m);
    Resolve(module_, control::kSetDefaultRule, Ctl.SetDefaultRule, m);
    Resolve(module_, control::kReset, Ctl.Reset, m);
    Resolve(module_, control::kGetProtocolDepth, Ctl.GetProtocolDepth, m);
    Resolve(module_, control::kGetNoOSDepth, Ctl.GetNoOSDepth, m);
    Resolve(module_, control::kGetReportCount, Ctl.GetReportCount, m);
    Resolve(module_, control::kGetReport, Ctl.GetReport, m);
    Resolve(module_, control::kGetCutCalls, Ctl.GetCutCalls, m);
    Resolve(module_, control::kSetErrorFile, Ctl.SetErrorFile, m);
    Resolve(module_, control::kSetErrorFileLimit, Ctl.SetErrorFileLimit, m);
    Resolve(module_, control::kRaiseIn, Ctl.RaiseIn, m);
    Resolve(module_, control::kGetRaiseCount, Ctl.GetRaiseCount, m);
}

// The addresses in Api and Ctl are no longer valid once the module is unloaded, so no copy of them
// may outlive this object. The check covers a failed load, which left nothing to free.
LoadedFaultlib::~LoadedFaultlib()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

}  // namespace faultlib::testing
