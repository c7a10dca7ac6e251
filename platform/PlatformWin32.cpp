// Windows half of Platform.h: thin calls of the system, nothing else.
#include "platform/Platform.h"

#include <windows.h>

namespace platform {

std::uint32_t TickCount() { return GetTickCount(); }

std::uint32_t LastSystemError() { return GetLastError(); }

void SetLastSystemError(std::uint32_t code) { SetLastError(code); }

std::uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

void Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

LocalTime LocalTimeNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

void FreeGlobalMemory(std::uintptr_t handle)
{
    if (handle != 0)
        GlobalFree(reinterpret_cast<HGLOBAL>(handle));
}

}  // namespace platform
