// What leaves the driver at an exception boundary, decided without any platform: the Windows
// half (ExceptionBoundaryWin32.cpp) only raises what this says.
//
// - a ForeignException (a structured exception of a library the driver called) leaves as the
//   library's exception, unchanged;
// - a driver exception (any tInterfacedException) leaves as itself;
// - any other C++ exception leaves as a ProcessErrorException of kInternalErrorCode whose text
//   is "Internal driver error: " and the exception's text; when even that cannot be made
//   (out of memory), the preallocated fallback leaves instead.
// A driver exception that leaves is kept for its thread (ThreadExceptions) so that the host
// may read it until the next one on that thread, the thread's end or the unload.
#pragma once

#include <cstdint>
#include <exception>
#include <map>

#include "abi/sp298.h"
#include "diagnostics/ForeignException.h"
#include "platform/Lock.h"

namespace diagnostics {

struct LeavingException {
    bool Foreign = false;
    StructuredExceptionRecord Record{};  // Foreign: the library's exception
    std::exception_ptr Object;           // otherwise: the driver exception that leaves (null: the fallback)
    IExceptionInfo* Info = nullptr;      // its interface (the fallback's when Object is null)
    std::uintptr_t Address = 0;          // where it was raised (0: not known)
};

// The decision for exception; fallback is the out-of-memory exception made at start-up.
LeavingException DecideLeaving(std::exception_ptr exception, IExceptionInfo* fallback) noexcept;

// The driver exceptions that have left, one per thread.
class ThreadExceptions {
public:
    // Keeps exception as the thread's, in place of its previous one (which goes, outside the
    // lock); false when there is no room, and then exception is not taken.
    bool Keep(std::uint32_t threadId, std::exception_ptr& exception) noexcept;
    // The thread's exception goes.
    void Release(std::uint32_t threadId) noexcept;
    std::size_t Size();

private:
    platform::Lock Guard;
    std::map<std::uint32_t, std::exception_ptr> Kept;
};

}  // namespace diagnostics
