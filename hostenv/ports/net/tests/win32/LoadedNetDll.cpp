// NETPORT.DLL loaded by name.  Windows tests only.
#include "hostenv/ports/net/tests/win32/LoadedNetDll.h"

#include "hostenv/faultlib32/FaultlibControl.h"

namespace netport::testing {

namespace {

// Loads NETPORT.DLL once for the test process and looks up its functions by name, filling a table
// of pointers through which the tests call it. The same list of names serves two uses: the
// constructor of the shared instance notes each name it cannot find, while Resolve fills a table
// for another module and leaves what is absent as a null pointer. The constructor also fetches
// control functions from faultlib32.dll, which is expected to come in with the library, so it has
// to look for that module after the load.
template <typename Fn>
void Find(HMODULE module, const char* name, Fn& fn, std::vector<std::string>* missing)
{
    // A null module gives a null pointer and a noted name, so callers need no branch of their own
    // after a failed load. The cast goes through void* because some compilers warn about a direct
    // cast between unlike function types.
    fn = module != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    if (fn == nullptr && missing != nullptr)
        missing->push_back(name);
}

void FindAll(HMODULE module, NetApi& api, std::vector<std::string>* missing)
{
    Find(module, "InitPrinter", api.InitPrinter, missing);
    Find(module, "InitTwoWay", api.InitTwoWay, missing);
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
}

}  // namespace

LoadedNetDll& LoadedNetDll::Instance()
{
    // Created at the first call and only once, even when several threads call; the environment is
    // set and the library loaded at that moment.
    static LoadedNetDll dll;
    return dll;
}

NetApi LoadedNetDll::Resolve(HMODULE module)
{
    NetApi api;
    // With no list to fill, a name that is not found shows only as a null member, which the caller
    // has to check before using it.
    FindAll(module, api, nullptr);
    return api;
}

LoadedNetDll::LoadedNetDll()
{
    // Both variables are set before the load, since code that runs while the libraries load would
    // otherwise see whatever environment the tests were started with.
    SetEnvironmentVariableA("FAULTLIB32_INI", "netport-tests-no-such-settings.ini");
    SetEnvironmentVariableA("FAULTLIB32_LOG", "");
    module_ = LoadLibraryA("NETPORT.DLL");
    if (module_ == nullptr)
        missing_.push_back("NETPORT.DLL (error " + std::to_string(GetLastError()) + ")");
    // Runs after a failed load too; missing_ then holds the load error followed by the name of
    // each function.
    FindAll(module_, api_, &missing_);

    // GetModuleHandleA loads nothing: it finds the module only if it is already in the process,
    // which is what the message below reports on. It takes no reference to it either.
    const HMODULE faultlib = GetModuleHandleA("faultlib32.dll");
    if (faultlib == nullptr)
        missing_.push_back("faultlib32.dll (not loaded with NETPORT.DLL)");
    Find(faultlib, "LastError", faultlib_.LastError, &missing_);
    Find(faultlib, faultlib::control::kReset, faultlib_.Reset, &missing_);
    Find(faultlib, faultlib::control::kGetReportCount, faultlib_.GetReportCount, &missing_);
    Find(faultlib, faultlib::control::kGetReport, faultlib_.GetReport, &missing_);
}

}  // namespace netport::testing
