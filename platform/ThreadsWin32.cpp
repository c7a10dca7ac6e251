// Windows half of Threads.h: thin calls of the system.
#include "platform/Threads.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/ThreadSlotWin32.h"

namespace platform {
namespace {

// The stamp of a thread's start: the low 32 bits of its creation time (never 0), 0 when the
// system does not tell.
std::uint32_t StartStamp(HANDLE thread)
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user))
        return 0;
    return created.dwLowDateTime != 0 ? created.dwLowDateTime : 1;
}

// The thread tokens: each thread's number, and the stamp of its start, in two slots of
// thread-local storage of this module's own, which a new thread finds empty whatever
// identifier it was given.  The slots are taken when the module is loaded and given back with
// it; before that, or when the system has no slot left, the thread's identifier stands in for
// the token and the stamp is unknown.
class ThreadTokens {
public:
    ThreadTokens() : Slot(TlsAlloc()), StartSlot(TlsAlloc())
    {
        Ready = Slot != TLS_OUT_OF_INDEXES && StartSlot != TLS_OUT_OF_INDEXES;
    }
    ~ThreadTokens()
    {
        Ready = false;
        if (Slot != TLS_OUT_OF_INDEXES)
            TlsFree(Slot);
        if (StartSlot != TLS_OUT_OF_INDEXES)
            TlsFree(StartSlot);
    }
    ThreadTokens(const ThreadTokens&) = delete;
    ThreadTokens& operator=(const ThreadTokens&) = delete;

    // Both are asked on every call of the driver: after a thread's first call they read its
    // slots where the system keeps them (ThreadSlotValue), without a call and without touching
    // the last-error code, which the lock and the table run between a caller's failing call
    // and its reading of the error.
    std::uint32_t Current()
    {
        if (!Ready)
            return GetCurrentThreadId();
        return TokenOfThisThread();
    }

    ThreadMark Mark()
    {
        ThreadMark mark{0, GetCurrentThreadId(), 0};
        if (!Ready) {
            mark.Token = mark.Id;
            return mark;
        }
        mark.Token = TokenOfThisThread();
        mark.Started = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(win32::ThreadSlotValue(StartSlot)));
        return mark;
    }

private:
    std::uint32_t TokenOfThisThread()
    {
        auto token = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(win32::ThreadSlotValue(Slot)));
        if (token == 0) {
            const DWORD lastError = GetLastError();
            do {
                token = Next.fetch_add(1, std::memory_order_relaxed);
            } while (token == 0);
            TlsSetValue(Slot, reinterpret_cast<void*>(static_cast<std::uintptr_t>(token)));
            TlsSetValue(StartSlot, reinterpret_cast<void*>(static_cast<std::uintptr_t>(StartStamp(GetCurrentThread()))));
            SetLastError(lastError);
        }
        return token;
    }

    DWORD Slot;
    DWORD StartSlot;
    bool Ready = false;
    std::atomic<std::uint32_t> Next{1};
};

ThreadTokens gThreadTokens;

}  // namespace

Handle CreateOwnedMutex() { return CreateMutexA(nullptr, TRUE, nullptr); }

bool ReleaseMutex(Handle mutex) { return ::ReleaseMutex(mutex) != FALSE; }

void CloseMutex(Handle mutex)
{
    if (mutex != nullptr)
        ::CloseHandle(mutex);
}

std::uint32_t WaitForAny(std::uint32_t count, const Handle* handles, std::int32_t timeout)
{
    return WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(timeout));
}

std::uint32_t CurrentThreadToken() { return gThreadTokens.Current(); }

ThreadMark CurrentThreadMark() { return gThreadTokens.Mark(); }

bool ThreadHasEnded(const ThreadMark& mark)
{
    const DWORD lastError = GetLastError();
    HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, mark.Id);
    if (thread == nullptr) {
        const bool gone = GetLastError() == ERROR_INVALID_PARAMETER;
        SetLastError(lastError);
        return gone;
    }
    bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    if (!ended && mark.Started != 0) {
        const std::uint32_t started = StartStamp(thread);
        ended = started != 0 && started != mark.Started;
    }
    ::CloseHandle(thread);
    SetLastError(lastError);
    return ended;
}

}  // namespace platform
