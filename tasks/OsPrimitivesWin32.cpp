// Windows half of OsPrimitives.h: thin calls of the system.
#include "tasks/OsPrimitives.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace tasks::os {
namespace {

// The thread tokens: each thread's number in a slot of thread-local storage of this module's
// own, which a new thread finds empty whatever identifier it was given.  The slot is taken
// when the module is loaded and given back with it; before that, or when the system has no
// slot left, the thread's identifier stands in.
class ThreadTokens {
public:
    ThreadTokens() : Slot(TlsAlloc()) { Ready = Slot != TLS_OUT_OF_INDEXES; }
    ~ThreadTokens()
    {
        Ready = false;
        if (Slot != TLS_OUT_OF_INDEXES)
            TlsFree(Slot);
    }
    ThreadTokens(const ThreadTokens&) = delete;
    ThreadTokens& operator=(const ThreadTokens&) = delete;

    std::uint32_t Current()
    {
        if (!Ready)
            return GetCurrentThreadId();
        // TlsGetValue clears the last-error code; the lock runs between a caller's failing
        // call and its reading of the error.
        const DWORD lastError = GetLastError();
        auto token = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(TlsGetValue(Slot)));
        if (token == 0) {
            do {
                token = Next.fetch_add(1, std::memory_order_relaxed);
            } while (token == 0);
            TlsSetValue(Slot, reinterpret_cast<void*>(static_cast<std::uintptr_t>(token)));
        }
        SetLastError(lastError);
        return token;
    }

private:
    DWORD Slot;
    bool Ready = false;
    std::atomic<std::uint32_t> Next{1};
};

ThreadTokens gThreadTokens;

}  // namespace

// Hands each operation to its Windows counterpart, whose result codes pass through unchanged.
Handle CreateOwnedMutex() { return CreateMutexA(nullptr, TRUE, nullptr); }

// Without the leading :: this would call itself.
bool ReleaseMutex(Handle mutex) { return ::ReleaseMutex(mutex) != FALSE; }

void CloseHandle(Handle handle)
{
    if (handle != nullptr)
        ::CloseHandle(handle);
}

std::uint32_t WaitForAny(std::uint32_t count, const Handle* handles, std::int32_t timeout)
{
    // The cast turns kInfinite, -1, into 0xFFFFFFFF, the system's INFINITE; FALSE asks for any one
    // handle.
    return WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(timeout));
}

void Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint32_t TickCount() { return GetTickCount(); }

std::uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

std::uint32_t CurrentThreadToken() { return gThreadTokens.Current(); }

namespace {

std::uint64_t FromFileTime(const FILETIME& time)
{
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::uint64_t SystemTime()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return FromFileTime(now);
}

bool ThreadHasEnded(std::uint32_t threadId, std::uint64_t aliveAt)
{
    const DWORD lastError = GetLastError();
    HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (thread == nullptr) {
        const bool gone = GetLastError() == ERROR_INVALID_PARAMETER;
        SetLastError(lastError);
        return gone;
    }
    bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    FILETIME created, exited, kernel, user;
    if (!ended && GetThreadTimes(thread, &created, &exited, &kernel, &user))
        ended = FromFileTime(created) > aliveAt;
    ::CloseHandle(thread);
    SetLastError(lastError);
    return ended;
}

}  // namespace tasks::os
