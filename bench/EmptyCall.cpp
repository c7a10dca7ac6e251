// A library with one empty stdcall function of GetStatus's shape: the baseline of a call into
// a DLL through a function pointer.
#include <cstdint>

#include "abi/Stdcall.h"

extern "C" void SP_STDCALL EmptyStatus(std::int32_t, void*) {}
