// The functions of TASKLIB32.DLL as a module that imports the library at load time declares
// them (Windows only): the driver includes this header instead of declaring any of them
// itself.  PrintAllStacks and IsInTrustedThread are not imported but looked up by name
// (tasklib::kPrintAllStacksName, tasklib::kIsInTrustedThreadName).
#pragma once

#include <cstdint>

#include "abi/tasklib32.h"

extern "C" {
__declspec(dllimport) std::int32_t SP_STDCALL GetTaskHandle();
__declspec(dllimport) TaskInfo* SP_STDCALL GetTaskInfo(std::int32_t task);
__declspec(dllimport) Bool8 SP_STDCALL WaitSignal(std::int32_t code, SignalRec* record, std::int32_t timeoutMs);
__declspec(dllimport) Bool8 SP_STDCALL SendSignal(std::int32_t task, std::int32_t code, std::int32_t data1,
                                                  std::int32_t data2, std::int32_t data3);
__declspec(dllimport) void SP_STDCALL RemoveSignals(const std::int32_t* filter, std::int32_t filterSize);
__declspec(dllimport) std::uint32_t SP_STDCALL GetSystemSleepTime();
__declspec(dllimport) void* SP_STDCALL GetSignalExistsHandle();
__declspec(dllimport) Bool8 SP_STDCALL GetNoSwitchMode();
__declspec(dllimport) Bool8 SP_STDCALL IsInitializeFinalize();
}
