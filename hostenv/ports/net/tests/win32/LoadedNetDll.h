// A network port driver (NETPORT.DLL, or its copy without PrintEscapeSeq) loaded by name and
// its exports resolved by name, as a host does, with the control exports of the faultlib32.dll
// it brought in.  Windows tests only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abi/Stdcall.h"

namespace netport::testing {

using OpenFn = std::int32_t(SP_STDCALL*)(std::uint32_t portInfo, std::uint32_t lineSpeed);
using HandleBoolFn = Bool8(SP_STDCALL*)(std::int32_t handle);
using HandleIntFn = std::int32_t(SP_STDCALL*)(std::int32_t handle);
using HandleFn = void(SP_STDCALL*)(std::int32_t handle);
using WriteFn = void(SP_STDCALL*)(std::int32_t handle, const std::uint8_t* data, std::int32_t length);
using HandleStringFn = Bool8(SP_STDCALL*)(std::int32_t handle, std::uint8_t* buffer, std::int32_t maximum);
using SetCheckFn = void(SP_STDCALL*)(std::int32_t handle, std::uint32_t on);  // a Bool8 in a 32-bit slot
using InputCallback = void(SP_STDCALL*)(void* userData, std::uint32_t byte);
using SetInputCallBackFn = void(SP_STDCALL*)(std::int32_t handle, InputCallback code, void* userData);
using TwoIntFn = void(SP_STDCALL*)(std::int32_t, std::int32_t);
using OutputBlockFn = void(SP_STDCALL*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        std::int32_t);

struct NetApi {
    OpenFn InitPrinter = nullptr;
    OpenFn InitTwoWay = nullptr;
    HandleBoolFn ReadyForOutput = nullptr;
    HandleIntFn OutputBufferCount = nullptr;
    HandleBoolFn OutputTimeoutHappened = nullptr;
    HandleFn OutputBufferClear = nullptr;
    WriteFn Print = nullptr;
    WriteFn PrintEscapeSeq = nullptr;  // absent from netportnoesc.dll
    HandleFn Close = nullptr;
    HandleStringFn GetHandleString = nullptr;
    SetCheckFn SetCheckDSR = nullptr;
    SetCheckFn SetCheckCTS = nullptr;
    SetInputCallBackFn SetInputCallBack = nullptr;
    TwoIntFn StartInputTimeout = nullptr;
    TwoIntFn SetDTR = nullptr;
    TwoIntFn SetRTS = nullptr;
    OutputBlockFn OutputBlock = nullptr;
    HandleBoolFn InputTimeoutHappened = nullptr;
    HandleBoolFn NoIRQInputOneByte = nullptr;
    HandleFn OutputRestart = nullptr;
};

// What the error library shows of the reports made on the calling thread.
struct FaultlibApi {
    std::int32_t(SP_STDCALL* LastError)() = nullptr;
    void(SP_STDCALL* Reset)() = nullptr;
    std::int32_t(SP_STDCALL* GetReportCount)() = nullptr;
    Bool8(SP_STDCALL* GetReport)(std::int32_t back, std::int32_t* code, std::uint8_t* text) = nullptr;
};

// NETPORT.DLL, loaded once for the whole test program (the faultlib32.dll settings are made to
// be none before the load: no settings file, no error file).
class LoadedNetDll {
public:
    static LoadedNetDll& Instance();

    bool Complete() const noexcept { return missing_.empty(); }
    const std::vector<std::string>& Missing() const noexcept { return missing_; }
    const NetApi& Api() const noexcept { return api_; }
    const FaultlibApi& Faultlib() const noexcept { return faultlib_; }

    // Resolves the port-driver exports of module (those it lacks stay null).
    static NetApi Resolve(HMODULE module);

private:
    LoadedNetDll();

    HMODULE module_ = nullptr;
    NetApi api_;
    FaultlibApi faultlib_;
    std::vector<std::string> missing_;
};

}  // namespace netport::testing
