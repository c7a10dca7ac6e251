// The boundary between the driver and foreign frames (the host, a port driver, a Windows
// callback).  A C++ exception never unwinds across it: AtBoundary runs the body, and an
// exception that leaves the body leaves the boundary as a structured exception instead:
// - a ProcessErrorException (any tInterfacedException) with code 0xE0535032, non-continuable,
//   parameters [raise address, IExceptionInfo*]; the object stays alive until the next such
//   exception on the same thread, the thread's end or the driver's unload;
// - a structured exception of a foreign library, caught at its call, unchanged;
// - any other C++ exception as a ProcessErrorException of code kInternalErrorCode.
// The body's own frames have been left normally by then, so every lock, bracket and block they
// held is released.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "diagnostics/ErrorCodes.h"

namespace diagnostics {


[[noreturn]] void LeaveDriverWith(std::exception_ptr exception) noexcept;

// Releases the exception kept for a thread (at its end); at unload, everything the boundary
// holds.
void ReleaseThreadException(std::uint32_t threadId) noexcept;
void ShutdownExceptionBoundary() noexcept;

// Prepares the boundary (the out-of-memory fallback); at start-up.
void InitExceptionBoundary();

template <class Body>
auto AtBoundary(Body&& body) noexcept -> decltype(body())
{
    std::exception_ptr failure;
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        failure = std::current_exception();
    }
    LeaveDriverWith(std::move(failure));
}

}  // namespace diagnostics
