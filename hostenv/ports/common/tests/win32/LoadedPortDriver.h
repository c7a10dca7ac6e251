// A port driver (SERIAL.DLL, NETPORT.DLL or a copy) loaded by name and its exports resolved by
// name, as a host does, with the control exports of the faultlib32.dll it brought in.  Windows
// tests only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abi/faultlib32.h"
#include "abi/portdriver.h"
#include "hostenv/faultlib32/FaultlibControl.h"

namespace portdriver::testing {

// SetCheckDSR and SetCheckCTS as the tests call them: a Bool8 in its 32-bit slot, so a test can
// put garbage above the low byte and show that only the low byte counts.
using SetFlagWideFn = void(SP_STDCALL*)(std::int32_t h, std::uint32_t on);

// The port-driver exports; those a module lacks stay null.
struct PortDriverApi {
    OpenFn InitPrinter = nullptr;
    OpenFn InitTwoWay = nullptr;
    QueryFn ReadyForOutput = nullptr;
    CountFn OutputBufferCount = nullptr;
    QueryFn OutputTimeoutHappened = nullptr;
    HandleFn OutputBufferClear = nullptr;
    WriteFn Print = nullptr;
    WriteFn PrintEscapeSeq = nullptr;  // absent from the copies without it (netportnoesc.dll)
    HandleFn Close = nullptr;
    HandleStringFn GetHandleString = nullptr;
    SetFlagWideFn SetCheckDSR = nullptr;
    SetFlagWideFn SetCheckCTS = nullptr;
    SetInputCallBackFn SetInputCallBack = nullptr;
    TwoWordFn StartInputTimeout = nullptr;
    TwoWordFn SetDTR = nullptr;
    TwoWordFn SetRTS = nullptr;
    OutputBlockFn OutputBlock = nullptr;
    QueryFn InputTimeoutHappened = nullptr;
    QueryFn NoIRQInputOneByte = nullptr;
    HandleFn OutputRestart = nullptr;
};

// Resolves the port-driver exports of module (null: none); the names of those it lacks are
// added to missing unless that is null.
PortDriverApi ResolvePortDriver(HMODULE module, std::vector<std::string>* missing);

// What the error library shows of the reports made on the calling thread, and its reset.
struct FaultlibControlApi {
    faultlib::LastErrorFn LastError = nullptr;
    faultlib::control::ResetFn Reset = nullptr;
    faultlib::control::GetReportCountFn GetReportCount = nullptr;
    faultlib::control::GetReportFn GetReport = nullptr;
    faultlib::control::RaiseInFn RaiseIn = nullptr;
};

// Resolves them in faultlib32.dll as module (null: none), adding missing names as above.
FaultlibControlApi ResolveFaultlibControl(HMODULE module, std::vector<std::string>* missing);

// A port driver loaded once and kept loaded until the program ends.  Before the load the
// error library is given no settings (noSettingsIni, a settings file that does not exist) and
// no error file.
class LoadedPortDriver {
public:
    LoadedPortDriver(const char* library, const char* noSettingsIni);
    LoadedPortDriver(const LoadedPortDriver&) = delete;
    LoadedPortDriver& operator=(const LoadedPortDriver&) = delete;

    // The file the driver was loaded from, as it was named.
    const std::string& Library() const noexcept { return library_; }
    bool Complete() const noexcept { return missing_.empty(); }
    // What did not load (a library, with the system's error) or resolve (an export's name).
    const std::vector<std::string>& Missing() const noexcept { return missing_; }
    const PortDriverApi& Api() const noexcept { return api_; }
    const FaultlibControlApi& Faultlib() const noexcept { return faultlib_; }

private:
    std::string library_;
    PortDriverApi api_;
    FaultlibControlApi faultlib_;
    std::vector<std::string> missing_;
};

}  // namespace portdriver::testing
