// The few operating-system services the platform-free code needs, behind plain functions.
// PlatformWin32.cpp implements them on Windows, PlatformPosix.cpp for native builds (tests,
// sanitizers, fuzzing); CurrentThreadId natively lives with the thread tokens
// (ThreadsPosix.cpp), which let a test pretend an identifier.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since system start, wrapping at 32 bits.
std::uint32_t TickCount();

// The operating system's last-error code of the calling thread.
std::uint32_t LastSystemError();
void SetLastSystemError(std::uint32_t code);

// Identifier of the calling thread (natively: small numbers in the order threads first ask).
std::uint32_t CurrentThreadId();

void Sleep(std::uint32_t milliseconds);

// The local wall-clock time.
struct LocalTime {
    unsigned Year, Month, Day, Hour, Minute, Second, Milliseconds;
};
LocalTime LocalTimeNow();

// Releases a global memory handle (GlobalFree on Windows); 0 is ignored.
void FreeGlobalMemory(std::uintptr_t handle);

}  // namespace platform
