// Windows: raising what leaves the driver at an exception boundary (BoundaryDecision.h decides
// what), and the objects the boundary keeps from start-up to unload.
#include "diagnostics/ExceptionBoundary.h"

#include <windows.h>

#include "abi/sp298.h"
#include "diagnostics/BoundaryDecision.h"
#include "diagnostics/Exceptions.h"
#include "platform/SehGuard.h"

namespace diagnostics {
namespace {

// Heap objects created at start-up and destroyed at unload; none of them is a static object
// whose destructor could run at process exit after other libraries are gone.
ThreadExceptions* gKept = nullptr;
ProcessErrorException* gOutOfMemory = nullptr;

[[noreturn]] void RaiseDriverException(IExceptionInfo* info, std::uintptr_t address) noexcept
{
    const ULONG_PTR parameters[2] = {address, reinterpret_cast<ULONG_PTR>(info)};
    RaiseException(kDriverExceptionCode, EXCEPTION_NONCONTINUABLE, 2, parameters);
    // A non-continuable exception never comes back; should a handler try, end the process
    // rather than return into a frame that expects a result.
    TerminateProcess(GetCurrentProcess(), kDriverExceptionCode);
    for (;;) {
    }
}

}  // namespace

void InitExceptionBoundary()
{
    if (gKept == nullptr)
        gKept = new ThreadExceptions;
    if (gOutOfMemory == nullptr)
        gOutOfMemory = new ProcessErrorException(kInternalErrorCode, "Internal driver error: out of memory");
}

[[noreturn]] void LeaveDriverWith(std::exception_ptr exception) noexcept
{
    LeavingException leaving = DecideLeaving(std::move(exception), gOutOfMemory);
    if (leaving.Foreign)
        platform::RaiseAgain(leaving.Record);
    if (leaving.Object && (gKept == nullptr || !gKept->Keep(GetCurrentThreadId(), leaving.Object))) {
        // No room to keep it: the preallocated one goes instead.
        leaving.Info = gOutOfMemory;
        leaving.Address = 0;
    }
    leaving.Object = nullptr;  // the kept reference holds it now
    RaiseDriverException(leaving.Info, leaving.Address);
}

void ReleaseThreadException(std::uint32_t threadId) noexcept
{
    if (gKept != nullptr)
        gKept->Release(threadId);
}

void ShutdownExceptionBoundary() noexcept
{
    delete gKept;
    gKept = nullptr;
    delete gOutOfMemory;
    gOutOfMemory = nullptr;
}

}  // namespace diagnostics
