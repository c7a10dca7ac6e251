// A library of empty stdcall functions: one of GetStatus's shape, the baseline of a call into a
// DLL through a function pointer, and a port driver that opens every port and writes nothing
// anywhere, so that a print through it costs the driver's own work and no more.
#include <cstdint>

#include "abi/Stdcall.h"

extern "C" {

void SP_STDCALL EmptyStatus(std::int32_t, void*) {}

std::int32_t SP_STDCALL InitPrinter(std::uint32_t portInfo, std::uint32_t) { return static_cast<std::int32_t>(portInfo & 0xFFu); }
void SP_STDCALL Print(std::int32_t, const std::uint8_t*, std::int32_t) {}
void SP_STDCALL PrintEscapeSeq(std::int32_t, const std::uint8_t*, std::int32_t) {}
std::int32_t SP_STDCALL OutputBufferCount(std::int32_t) { return 0; }
Bool8 SP_STDCALL ReadyForOutput(std::int32_t) { return 1; }
void SP_STDCALL Close(std::int32_t) {}

}  // extern "C"
