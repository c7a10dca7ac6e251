// The exception boundary's decisions and the keeping of each thread's leaving exception.
#include "diagnostics/BoundaryDecision.h"

#include <new>
#include <string>
#include <utility>

#include "diagnostics/ExceptionBoundary.h"
#include "diagnostics/ExceptionDetails.h"
#include "diagnostics/Exceptions.h"

namespace diagnostics {
namespace {

// A C++ exception of other code as the driver's internal error; null when out of memory.
std::exception_ptr AsInternalError(const std::exception_ptr& exception) noexcept
{
    try {
        const std::string text = "Internal driver error: " + GetExceptionText(exception);
        throw ProcessErrorException(kInternalErrorCode, text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

}  // namespace

LeavingException DecideLeaving(std::exception_ptr exception, IExceptionInfo* fallback) noexcept
{
    LeavingException leaving;
    try {
        std::rethrow_exception(exception);
    } catch (const ForeignException& e) {
        leaving.Foreign = true;
        leaving.Record = e.record();
        return leaving;
    } catch (tInterfacedException& e) {
        leaving.Object = exception;
        leaving.Info = &e;
        leaving.Address = e.RaiseAddress();
        return leaving;
    } catch (...) {
    }
    // Any other exception leaves as an internal error, made here.
    exception = AsInternalError(exception);
    if (exception) {
        try {
            std::rethrow_exception(exception);
        } catch (tInterfacedException& e) {
            leaving.Object = exception;
            leaving.Info = &e;
            leaving.Address = e.RaiseAddress();
            return leaving;
        } catch (...) {
        }
    }
    leaving.Info = fallback;
    return leaving;
}

bool ThreadExceptions::Keep(std::uint32_t threadId, std::exception_ptr& exception) noexcept
{
    std::exception_ptr previous;
    try {
        platform::LockScope hold(Guard);
        std::exception_ptr& slot = Kept[threadId];
        previous = std::move(slot);
        slot = exception;
    } catch (...) {
        return false;
    }
    return true;  // previous goes here, outside the lock
}

void ThreadExceptions::Release(std::uint32_t threadId) noexcept
{
    std::exception_ptr released;
    platform::LockScope hold(Guard);
    const auto found = Kept.find(threadId);
    if (found == Kept.end())
        return;
    released = std::move(found->second);
    Kept.erase(found);
}

std::size_t ThreadExceptions::Size()
{
    platform::LockScope hold(Guard);
    return Kept.size();
}

}  // namespace diagnostics
