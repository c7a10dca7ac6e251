// A port driver loaded by name and its exports and the error library's control exports
// resolved by name.  Windows tests only.
#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"

#include "hostenv/common/win32/ExportLookup.h"

namespace portdriver::testing {

using hostenv::win32::ResolveExport;

// Loads a port driver with the system loader and fills two tables of function pointers, one from
// the driver and one from the error library that the load brought into the process. The
// constructor does the steps in order: environment, load, driver exports, control exports. A step
// that fails does not stop the next; it leaves its text in missing_, so Complete() holds only when
// both modules and all the names were found. The two resolving functions need no object, so a test
// can also use them on a module it loaded itself.
PortDriverApi ResolvePortDriver(HMODULE module, std::vector<std::string>* missing)
{
    PortDriverApi api;
    ResolveExport(module, kOpenName, api.InitPrinter, missing);
    ResolveExport(module, kOpenTwoWayName, api.InitTwoWay, missing);
    ResolveExport(module, "ReadyForOutput", api.ReadyForOutput, missing);
    ResolveExport(module, "OutputBufferCount", api.OutputBufferCount, missing);
    ResolveExport(module, "OutputTimeoutHappened", api.OutputTimeoutHappened, missing);
    ResolveExport(module, "OutputBufferClear", api.OutputBufferClear, missing);
    ResolveExport(module, "Print", api.Print, missing);
    ResolveExport(module, "PrintEscapeSeq", api.PrintEscapeSeq, missing);
    ResolveExport(module, "Close", api.Close, missing);
    ResolveExport(module, "GetHandleString", api.GetHandleString, missing);
    ResolveExport(module, "SetCheckDSR", api.SetCheckDSR, missing);
    ResolveExport(module, "SetCheckCTS", api.SetCheckCTS, missing);
    ResolveExport(module, "SetInputCallBack", api.SetInputCallBack, missing);
    ResolveExport(module, "StartInputTimeout", api.StartInputTimeout, missing);
    ResolveExport(module, "SetDTR", api.SetDTR, missing);
    ResolveExport(module, "SetRTS", api.SetRTS, missing);
    ResolveExport(module, "OutputBlock", api.OutputBlock, missing);
    ResolveExport(module, "InputTimeoutHappened", api.InputTimeoutHappened, missing);
    ResolveExport(module, "NoIRQInputOneByte", api.NoIRQInputOneByte, missing);
    ResolveExport(module, "OutputRestart", api.OutputRestart, missing);
    return api;
}

FaultlibControlApi ResolveFaultlibControl(HMODULE module, std::vector<std::string>* missing)
{
    FaultlibControlApi api;
    ResolveExport(module, "LastError", api.LastError, missing);
    ResolveExport(module, faultlib::control::kReset, api.Reset, missing);
    ResolveExport(module, faultlib::control::kGetReportCount, api.GetReportCount, missing);
    ResolveExport(module, faultlib::control::kGetReport, api.GetReport, missing);
    ResolveExport(module, faultlib::control::kRaiseIn, api.RaiseIn, missing);
    return api;
}

LoadedPortDriver::LoadedPortDriver(const char* library, const char* noSettingsIni) : library_(library)
{
    // Both variables are set before the load, so they are in place when the error library comes in
    // with the driver. They belong to the whole process and are not put back.
    SetEnvironmentVariableA("FAULTLIB32_INI", noSettingsIni);
    SetEnvironmentVariableA("FAULTLIB32_LOG", "");
    const HMODULE module = LoadLibraryA(library);
    if (module == nullptr)
        missing_.push_back(std::string(library) + " (error " + std::to_string(GetLastError()) + ")");
    // Also runs with a null module: missing_ then names the library first and the exports after
    // it.
    api_ = ResolvePortDriver(module, &missing_);

    // GetModuleHandleA loads nothing and adds no reference, so null means the driver's load did
    // not bring the library in.
    const HMODULE faultlib = GetModuleHandleA("faultlib32.dll");
    if (faultlib == nullptr)
        missing_.push_back(std::string("faultlib32.dll (not loaded with ") + library + ")");
    faultlib_ = ResolveFaultlibControl(faultlib, &missing_);
}

}  // namespace portdriver::testing
