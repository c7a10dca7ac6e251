// The functions of faultlib32.dll as a module that imports the library at load time declares
// them (Windows only): the driver and the host libraries that report through it include this
// header instead of declaring any of them themselves.
#pragma once

#include <cstdint>

#include "abi/faultlib32.h"

extern "C" {
__declspec(dllimport) std::int32_t SP_STDCALL GetErrorInfoSize();
__declspec(dllimport) ErrorInfo* SP_STDCALL GetErrorInfoPtr();
__declspec(dllimport) void SP_STDCALL ProcessErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t reserved);
__declspec(dllimport) void SP_STDCALL ProcessFormatErrorRec(const ErrorRec* record, Bool8* raise,
                                                            std::int32_t reserved, const FmtArg* args,
                                                            std::int32_t lastIndex);
__declspec(dllimport) Bool8 SP_STDCALL NeedProcessForCode(std::int32_t code);
__declspec(dllimport) void SP_STDCALL CutErrorFileIfNeed();
__declspec(dllimport) void SP_STDCALL IgnoreError(std::int32_t code);
__declspec(dllimport) void SP_STDCALL ExceptError(std::int32_t code);
__declspec(dllimport) void SP_STDCALL ClearErrorSpecials(std::int32_t code);
__declspec(dllimport) void SP_STDCALL EnterProtocolStack();
__declspec(dllimport) void SP_STDCALL LeaveProtocolStack();
__declspec(dllimport) std::int32_t SP_STDCALL LastError();
__declspec(dllimport) void SP_STDCALL EnterNoOSMode(const char* name);
__declspec(dllimport) void SP_STDCALL NoOSMode(std::int32_t zero);
}
