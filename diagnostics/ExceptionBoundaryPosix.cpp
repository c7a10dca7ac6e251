// Native builds have no foreign frames to protect: nothing leaves them through a boundary, so
// an exception that reaches one is a fault of the build and ends the process.
#include "diagnostics/ExceptionBoundary.h"

#include <cstdio>
#include <cstdlib>

namespace diagnostics {

[[noreturn]] void LeaveDriverWith(std::exception_ptr) noexcept
{
    std::fputs("an exception reached a driver boundary in a native build\n", stderr);
    std::abort();
}

void ReleaseThreadException(std::uint32_t) noexcept {}
void ShutdownExceptionBoundary() noexcept {}
void InitExceptionBoundary() {}

}  // namespace diagnostics
