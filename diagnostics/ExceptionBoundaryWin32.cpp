// Windows: raising the structured exception that carries a driver exception to the host, and
// keeping the exception object alive while the host looks at it.
#include "diagnostics/ExceptionBoundary.h"

#include <windows.h>

#include <map>
#include <new>
#include <string>

#include "abi/sp298.h"
#include "diagnostics/ExceptionDetails.h"
#include "diagnostics/Exceptions.h"
#include "diagnostics/ForeignException.h"

namespace diagnostics {
namespace {

class SlotLock {
public:
    SlotLock() { InitializeCriticalSection(&Section); }
    ~SlotLock() { DeleteCriticalSection(&Section); }
    void Enter() { EnterCriticalSection(&Section); }
    void Leave() { LeaveCriticalSection(&Section); }

private:
    CRITICAL_SECTION Section;
};

// Heap objects created at start-up and destroyed at unload; none of them is a static object
// whose destructor could run at process exit after other libraries are gone.
SlotLock* gSlotLock = nullptr;
std::map<DWORD, std::exception_ptr>* gSlots = nullptr;
ProcessErrorException* gOutOfMemory = nullptr;

class SlotGuard {
public:
    SlotGuard() { gSlotLock->Enter(); }
    ~SlotGuard() { gSlotLock->Leave(); }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;
};

// Stores the exception as the thread's current one; false when there is no room.
bool KeepForThread(std::exception_ptr& exception) noexcept
{
    if (gSlotLock == nullptr || gSlots == nullptr)
        return false;
    std::exception_ptr previous;
    try {
        SlotGuard guard;
        std::exception_ptr& slot = (*gSlots)[GetCurrentThreadId()];
        previous = std::move(slot);
        slot = std::move(exception);
    } catch (...) {
        return false;
    }
    return true;  // previous is destroyed here, outside the lock
}

std::exception_ptr WrapForeignCppException(const std::exception_ptr& exception) noexcept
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

[[noreturn]] void RaiseForeign(const StructuredExceptionRecord& record) noexcept
{
    ULONG_PTR parameters[EXCEPTION_MAXIMUM_PARAMETERS] = {};
    DWORD count = record.ParameterCount;
    if (count > EXCEPTION_MAXIMUM_PARAMETERS)
        count = EXCEPTION_MAXIMUM_PARAMETERS;
    for (DWORD i = 0; i < count; ++i)
        parameters[i] = record.Parameters[i];
    RaiseException(record.Code, record.Flags & EXCEPTION_NONCONTINUABLE, count, parameters);
    TerminateProcess(GetCurrentProcess(), record.Code);
    for (;;) {
    }
}

}  // namespace

void InitExceptionBoundary()
{
    if (gSlotLock == nullptr)
        gSlotLock = new SlotLock;
    if (gSlots == nullptr)
        gSlots = new std::map<DWORD, std::exception_ptr>;
    if (gOutOfMemory == nullptr)
        gOutOfMemory = new ProcessErrorException(kInternalErrorCode, "Internal driver error: out of memory");
}

[[noreturn]] void LeaveDriverWith(std::exception_ptr exception) noexcept
{
    StructuredExceptionRecord foreign;
    bool isForeign = false;
    bool isDriver = false;
    try {
        std::rethrow_exception(exception);
    } catch (const ForeignException& e) {
        foreign = e.record();
        isForeign = true;
    } catch (const tInterfacedException&) {
        isDriver = true;
    } catch (...) {
    }
    if (isForeign) {
        exception = nullptr;
        RaiseForeign(foreign);
    }
    if (!isDriver)
        exception = WrapForeignCppException(exception);

    IExceptionInfo* info = nullptr;
    std::uintptr_t address = 0;
    if (exception) {
        try {
            std::rethrow_exception(exception);
        } catch (tInterfacedException& e) {
            info = &e;
            address = e.RaiseAddress();
        } catch (...) {
        }
    }
    if (info == nullptr || !KeepForThread(exception)) {
        // No object to hand over, or no room to keep it: the preallocated one goes instead.
        exception = nullptr;
        info = gOutOfMemory;
        address = 0;
    }
    RaiseDriverException(info, address);
}

void ReleaseThreadException(std::uint32_t threadId) noexcept
{
    if (gSlotLock == nullptr || gSlots == nullptr)
        return;
    std::exception_ptr released;
    {
        SlotGuard guard;
        auto it = gSlots->find(threadId);
        if (it == gSlots->end())
            return;
        released = std::move(it->second);
        gSlots->erase(it);
    }
}

void ShutdownExceptionBoundary() noexcept
{
    if (gSlotLock == nullptr)
        return;
    delete gSlots;
    gSlots = nullptr;
    delete gOutOfMemory;
    gOutOfMemory = nullptr;
    delete gSlotLock;
    gSlotLock = nullptr;
}

}  // namespace diagnostics
