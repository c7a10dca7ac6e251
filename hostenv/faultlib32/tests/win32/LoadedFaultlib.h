// faultlib32.dll loaded at run time by name, the way a host loads it, with every export
// resolved by name.  Windows tests only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "abi/faultlib32.h"
#include "hostenv/faultlib32/FaultlibControl.h"

namespace faultlib::testing {

struct Control {
    control::SetRuleFn SetRule = nullptr;
    control::SetDefaultRuleFn SetDefaultRule = nullptr;
    control::ResetFn Reset = nullptr;
    control::GetProtocolDepthFn GetProtocolDepth = nullptr;
    control::GetNoOSDepthFn GetNoOSDepth = nullptr;
    control::GetReportCountFn GetReportCount = nullptr;
    control::GetReportFn GetReport = nullptr;
    control::GetCutCallsFn GetCutCalls = nullptr;
    control::SetErrorFileFn SetErrorFile = nullptr;
    control::SetErrorFileLimitFn SetErrorFileLimit = nullptr;
    control::RaiseInFn RaiseIn = nullptr;
    control::GetRaiseCountFn GetRaiseCount = nullptr;
};

// One export: name and ordinal.
struct ExportName {
    const char* Name;
    WORD Ordinal;
};
// The 14 interface functions in their order, then the control functions.
extern const ExportName kInterfaceExports[14];
extern const ExportName kControlExports[12];

class LoadedFaultlib {
public:
    LoadedFaultlib();
    ~LoadedFaultlib();
    LoadedFaultlib(const LoadedFaultlib&) = delete;
    LoadedFaultlib& operator=(const LoadedFaultlib&) = delete;

    HMODULE Module() const { return module_; }
    // True when the DLL loaded and every export was found.
    bool Complete() const { return module_ != nullptr && Missing.empty(); }

    faultlib::Api Api{};
    Control Ctl{};
    std::vector<std::string> Missing;  // exports not found, or why the DLL did not load

private:
    HMODULE module_ = nullptr;
};

}  // namespace faultlib::testing
