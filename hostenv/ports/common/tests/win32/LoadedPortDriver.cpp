// A port driver loaded by name and its exports and the error library's control exports
// resolved by name.  Windows tests only.
#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"

namespace portdriver::testing {

namespace {

// Loads a driver library and fills tables of function pointers from its exports and from those of
// the error library it brings in. Find does each lookup: it sets the pointer or null, and adds a
// name it could not resolve to the caller's list when there is one. The constructor sets the
// environment, loads the driver, resolves its exports and then looks for faultlib32.dll, gathering
// all failures in missing_, which decides Complete().
template <typename Fn>
void Find(HMODULE module, const char* name, Fn& fn, std::vector<std::string>* missing)
{
    // GetProcAddress knows no signatures: the type of the field passed in decides how the export
    // will be called, so it must match the export.
    fn = module != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    if (fn == nullptr && missing != nullptr)
        missing->push_back(name);
}

}  // namespace

PortDriverApi ResolvePortDriver(HMODULE module, std::vector<std::string>* missing)
{
    PortDriverApi api;
    Find(module, kOpenName, api.InitPrinter, missing);
    Find(module, kOpenTwoWayName, api.InitTwoWay, missing);
    Find(module, "ReadyForOutput", api.ReadyForOutput, missing);
    Find(module, "OutputBufferCount", api.OutputBufferCount, missing);
    Find(module, "OutputTimeoutHappened", api.OutputTimeoutHappened, missing);
    Find(module, "OutputBufferClear", api.OutputBufferClear, missing);
    Find(module, "Print", api.Print, missing);
    Find(module, "PrintEscapeSeq", api.PrintEscapeSeq, missing);
    Find(module, "Close", api.Close, missing);
    Find(module, "GetHandleString", api.GetHandleString, missing);
    Find(module, "SetCheckDSR", api.SetCheckDSR, missing);
    Find(module, "SetCheckCTS", api.SetCheckCTS, missing);
    Find(module, "SetInputCallBack", api.SetInputCallBack, missing);
    Find(module, "StartInputTimeout", api.StartInputTimeout, missing);
    Find(module, "SetDTR", api.SetDTR, missing);
    Find(module, "SetRTS", api.SetRTS, missing);
    Find(module, "OutputBlock", api.OutputBlock, missing);
    Find(module, "InputTimeoutHappened", api.InputTimeoutHappened, missing);
    Find(module, "NoIRQInputOneByte", api.NoIRQInputOneByte, missing);
    Find(module, "OutputRestart", api.OutputRestart, missing);
    return api;
}

FaultlibControlApi ResolveFaultlibControl(HMODULE module, std::vector<std::string>* missing)
{
    FaultlibControlApi api;
    Find(module, "LastError", api.LastError, missing);
    Find(module, faultlib::control::kReset, api.Reset, missing);
    Find(module, faultlib::control::kGetReportCount, api.GetReportCount, missing);
    Find(module, faultlib::control::kGetReport, api.GetReport, missing);
    Find(module, faultlib::control::kRaiseIn, api.RaiseIn, missing);
    return api;
}

LoadedPortDriver::LoadedPortDriver(const char* library, const char* noSettingsIni) : library_(library)
{
    // Both variables are set before LoadLibraryA, so code that runs while the libraries load
    // already sees them.
    SetEnvironmentVariableA("FAULTLIB32_INI", noSettingsIni);
    SetEnvironmentVariableA("FAULTLIB32_LOG", "");
    const HMODULE module = LoadLibraryA(library);
    if (module == nullptr)
        missing_.push_back(std::string(library) + " (error " + std::to_string(GetLastError()) + ")");
    // This runs even when the load failed; with a null module every export is listed as missing
    // after the library's own entry, and the pointers stay null.
    api_ = ResolvePortDriver(module, &missing_);

    // GetModuleHandleA only finds a module already in the process and loads nothing, so
    // faultlib32.dll is found here only if something, normally the driver, has brought it in.
    const HMODULE faultlib = GetModuleHandleA("faultlib32.dll");
    if (faultlib == nullptr)
        missing_.push_back(std::string("faultlib32.dll (not loaded with ") + library + ")");
    faultlib_ = ResolveFaultlibControl(faultlib, &missing_);
}

}  // namespace portdriver::testing
