// A foreign library for the structured-exception guard's tests: its functions raise from
// inside their own image, as a host library or a port driver would.
#include <windows.h>

#include <cstdint>

#include "abi/Stdcall.h"

// Raises a structured exception with the given code, flags and parameters.
extern "C" void SP_STDCALL SehTestRaise(std::uint32_t code, std::uint32_t flags,
                                         std::uint32_t count, const ULONG_PTR* params)
{
    RaiseException(code, flags, count, params);
}

// Writes a word to address; an inaccessible address faults inside this library.
extern "C" void SP_STDCALL SehTestWrite(std::uintptr_t address)
{
    *reinterpret_cast<volatile std::uint32_t*>(address) = 0;
}
