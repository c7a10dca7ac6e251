// Calling-convention and Boolean conventions of the host environment's binary interface.
#pragma once

#include <cstdint>

// Every function between the driver, the host and the host libraries is stdcall on 32-bit
// Windows.  Native builds (tests, fuzzing) have one convention only, so the mark vanishes.
#if defined(_WIN32) && defined(__i386__)
#define SP_STDCALL __attribute__((stdcall))
#else
#define SP_STDCALL
#endif

// A Boolean crossing the interface is one byte: 0 false, anything else true.  It is never read
// as C++ bool, whose other bit patterns are undefined.
using Bool8 = std::uint8_t;

constexpr Bool8 ToBool8(bool value) { return value ? Bool8{1} : Bool8{0}; }
constexpr bool FromBool8(Bool8 value) { return value != 0; }

// A 32-bit address field of a record: the full pointer width on native builds, where records
// are only exchanged inside one process image and never with Windows code.
using AbiAddress = std::uintptr_t;
