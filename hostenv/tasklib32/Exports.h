// The exports of TASKLIB32.DLL as C++ declarations, for the library itself and for code that
// links against its import library.  The function types are those of abi/tasklib32.h.
#pragma once

#include <cstdint>

#include "abi/tasklib32.h"

extern "C" {
std::int32_t SP_STDCALL GetTaskHandle();
TaskInfo* SP_STDCALL GetTaskInfo(std::int32_t task);
Bool8 SP_STDCALL WaitSignal(std::int32_t code, SignalRec* record, std::int32_t timeoutMs);
Bool8 SP_STDCALL SendSignal(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2,
                            std::int32_t data3);
void SP_STDCALL RemoveSignals(const std::int32_t* filter, std::int32_t filterSize);
std::uint32_t SP_STDCALL GetSystemSleepTime();
void* SP_STDCALL GetSignalExistsHandle();
Bool8 SP_STDCALL GetNoSwitchMode();
Bool8 SP_STDCALL IsInitializeFinalize();
void SP_STDCALL PrintAllStacks();
Bool8 SP_STDCALL IsInTrustedThread();
}
