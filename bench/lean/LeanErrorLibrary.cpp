// A lean error library for the benchmarks: the interface of faultlib32.dll with the least work
// its promises allow, so that a benchmark through the driver's exports shows the driver's own
// cost.  Every code counts as ignored (no report is processed, none raises, LastError stays);
// the protocol-stack bracket sets the calling thread's LastError to 0; the error information
// block and LastError are the calling thread's own (LeanErrorState.cpp).
#include <cstdint>

#include "abi/faultlib32.h"
#include "bench/lean/LeanErrorState.h"

using lean::State;

extern "C" {

std::int32_t SP_STDCALL GetErrorInfoSize() { return lean::kBlockSize; }
ErrorInfo* SP_STDCALL GetErrorInfoPtr() { return reinterpret_cast<ErrorInfo*>(State().Block); }
void SP_STDCALL ProcessErrorRec(const ErrorRec*, Bool8* raise, std::int32_t) { *raise = 0; }
void SP_STDCALL ProcessFormatErrorRec(const ErrorRec*, Bool8* raise, std::int32_t, const FmtArg*, std::int32_t)
{
    *raise = 0;
}
Bool8 SP_STDCALL NeedProcessForCode(std::int32_t) { return 0; }
void SP_STDCALL CutErrorFileIfNeed() {}
void SP_STDCALL IgnoreError(std::int32_t) {}
void SP_STDCALL ExceptError(std::int32_t) {}
void SP_STDCALL ClearErrorSpecials(std::int32_t) {}
void SP_STDCALL EnterProtocolStack() { State().LastError = 0; }
void SP_STDCALL LeaveProtocolStack() { State().LastError = 0; }
std::int32_t SP_STDCALL LastError() { return State().LastError; }
void SP_STDCALL EnterNoOSMode(const char*) {}
void SP_STDCALL NoOSMode(std::int32_t) {}

}  // extern "C"
