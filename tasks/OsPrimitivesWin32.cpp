// Windows half of OsPrimitives.h: thin calls of the system.
#include "tasks/OsPrimitives.h"

#include <windows.h>

namespace tasks::os {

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

}  // namespace tasks::os
