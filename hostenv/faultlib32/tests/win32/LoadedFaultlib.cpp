// faultlib32.dll loaded at run time by name.  Windows tests only.
#include "hostenv/faultlib32/tests/win32/LoadedFaultlib.h"

#include "hostenv/common/win32/ExportLookup.h"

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

using hostenv::win32::ResolveExport;

LoadedFaultlib::LoadedFaultlib() : module_(LoadLibraryA("faultlib32.dll"))
{
    if (module_ == nullptr) {
        Missing.push_back("faultlib32.dll (LoadLibraryA error " + std::to_string(GetLastError()) + ")");
        return;
    }
    auto& m = Missing;
    ResolveExport(module_, "GetErrorInfoSize", Api.GetErrorInfoSize, &m);
    ResolveExport(module_, "GetErrorInfoPtr", Api.GetErrorInfoPtr, &m);
    ResolveExport(module_, "ProcessErrorRec", Api.ProcessErrorRec, &m);
    ResolveExport(module_, "ProcessFormatErrorRec", Api.ProcessFormatErrorRec, &m);
    ResolveExport(module_, "NeedProcessForCode", Api.NeedProcessForCode, &m);
    ResolveExport(module_, "CutErrorFileIfNeed", Api.CutErrorFileIfNeed, &m);
    ResolveExport(module_, "IgnoreError", Api.IgnoreError, &m);
    ResolveExport(module_, "ExceptError", Api.ExceptError, &m);
    ResolveExport(module_, "ClearErrorSpecials", Api.ClearErrorSpecials, &m);
    ResolveExport(module_, "EnterProtocolStack", Api.EnterProtocolStack, &m);
    ResolveExport(module_, "LeaveProtocolStack", Api.LeaveProtocolStack, &m);
    ResolveExport(module_, "LastError", Api.LastError, &m);
    ResolveExport(module_, "EnterNoOSMode", Api.EnterNoOSMode, &m);
    ResolveExport(module_, "NoOSMode", Api.NoOSMode, &m);
    ResolveExport(module_, control::kSetRule, Ctl.SetRule, &m);
    ResolveExport(module_, control::kSetDefaultRule, Ctl.SetDefaultRule, &m);
    ResolveExport(module_, control::kReset, Ctl.Reset, &m);
    ResolveExport(module_, control::kGetProtocolDepth, Ctl.GetProtocolDepth, &m);
    ResolveExport(module_, control::kGetNoOSDepth, Ctl.GetNoOSDepth, &m);
    ResolveExport(module_, control::kGetReportCount, Ctl.GetReportCount, &m);
    ResolveExport(module_, control::kGetReport, Ctl.GetReport, &m);
    ResolveExport(module_, control::kGetCutCalls, Ctl.GetCutCalls, &m);
    ResolveExport(module_, control::kSetErrorFile, Ctl.SetErrorFile, &m);
    ResolveExport(module_, control::kSetErrorFileLimit, Ctl.SetErrorFileLimit, &m);
    ResolveExport(module_, control::kRaiseIn, Ctl.RaiseIn, &m);
    ResolveExport(module_, control::kGetRaiseCount, Ctl.GetRaiseCount, &m);
}

// The addresses in Api and Ctl are no longer valid once the module is unloaded, so no copy of them
// may outlive this object. The check covers a failed load, which left nothing to free.
LoadedFaultlib::~LoadedFaultlib()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

}  // namespace faultlib::testing
