// SERIAL.DLL loaded by name.  Windows tests only.
#include "hostenv/ports/serial/tests/win32/LoadedSerialDll.h"

#include "hostenv/faultlib32/FaultlibControl.h"

namespace serialport::testing {

namespace {

// Looks up one export and stores it in fn. A module that did not load or a name it lacks leaves fn
// null and adds the name to missing, so a single run lists everything that could not be found
// instead of stopping at the first.
template <typename Fn>
void Resolve(HMODULE module, const char* name, Fn& fn, std::vector<std::string>& missing)
{
    fn = module != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    if (fn == nullptr)
        missing.push_back(name);
}

}  // namespace

LoadedSerialDll& LoadedSerialDll::Instance()
{
    // Built on the first call and shared by later ones, so the library is loaded and its exports
    // looked up once per process.
    static LoadedSerialDll dll;
    return dll;
}

LoadedSerialDll::LoadedSerialDll()
{
    // Both variables must be in the process environment before LoadLibraryA below, because code of
    // the loaded libraries can run, and read them, during that call.
    SetEnvironmentVariableA("FAULTLIB32_INI", "serial-tests-no-such-settings.ini");
    SetEnvironmentVariableA("FAULTLIB32_LOG", "");
    module_ = LoadLibraryA("SERIAL.DLL");
    // The constructor carries on after a failed load: every Resolve on the null module then adds
    // its name too, after this entry with the system error.
    if (module_ == nullptr)
        missing_.push_back("SERIAL.DLL (error " + std::to_string(GetLastError()) + ")");
    Resolve(module_, "InitPrinter", api_.InitPrinter, missing_);
    Resolve(module_, "InitTwoWay", api_.InitTwoWay, missing_);
    Resolve(module_, "ReadyForOutput", api_.ReadyForOutput, missing_);
    Resolve(module_, "OutputBufferCount", api_.OutputBufferCount, missing_);
    Resolve(module_, "OutputTimeoutHappened", api_.OutputTimeoutHappened, missing_);
    Resolve(module_, "OutputBufferClear", api_.OutputBufferClear, missing_);
    Resolve(module_, "Print", api_.Print, missing_);
    Resolve(module_, "PrintEscapeSeq", api_.PrintEscapeSeq, missing_);
    Resolve(module_, "Close", api_.Close, missing_);
    Resolve(module_, "GetHandleString", api_.GetHandleString, missing_);
    Resolve(module_, "SetCheckDSR", api_.SetCheckDSR, missing_);
    Resolve(module_, "SetCheckCTS", api_.SetCheckCTS, missing_);
    Resolve(module_, "SetInputCallBack", api_.SetInputCallBack, missing_);
    Resolve(module_, "StartInputTimeout", api_.StartInputTimeout, missing_);
    Resolve(module_, "SetDTR", api_.SetDTR, missing_);
    Resolve(module_, "SetRTS", api_.SetRTS, missing_);
    Resolve(module_, "OutputBlock", api_.OutputBlock, missing_);
    Resolve(module_, "InputTimeoutHappened", api_.InputTimeoutHappened, missing_);
    Resolve(module_, "NoIRQInputOneByte", api_.NoIRQInputOneByte, missing_);
    Resolve(module_, "OutputRestart", api_.OutputRestart, missing_);

    // faultlib32.dll is expected to have come in with SERIAL.DLL, so it is looked up and not
    // loaded here. GetModuleHandleA adds no reference: the four pointers below last only as long
    // as something else keeps that library loaded.
    const HMODULE faultlib = GetModuleHandleA("faultlib32.dll");
    if (faultlib == nullptr)
        missing_.push_back("faultlib32.dll (not loaded with SERIAL.DLL)");
    Resolve(faultlib, "LastError", faultlib_.LastError, missing_);
    Resolve(faultlib, faultlib::control::kReset, faultlib_.Reset, missing_);
    Resolve(faultlib, faultlib::control::kGetReportCount, faultlib_.GetReportCount, missing_);
    Resolve(faultlib, faultlib::control::kGetReport, faultlib_.GetReport, missing_);
}

}  // namespace serialport::testing
