// Windows half of the host services: clock, thread and lock from kernel32.  Windows code only.
#include <windows.h>

#include <cstdio>

#include "hostenv/faultlib32/host/HostServices.h"

namespace faultlib::host {

namespace {

// Wraps a critical section as core::Lock and answers the clock and thread questions straight from
// kernel32. A thread that already holds the lock may acquire it again, but each Acquire needs its
// own Release.
class CriticalSectionLock final : public core::Lock {
public:
    CriticalSectionLock() noexcept { InitializeCriticalSection(&section_); }
    ~CriticalSectionLock() { DeleteCriticalSection(&section_); }
    // A CRITICAL_SECTION must stay at the address where it was initialized, so the object cannot
    // be copied.
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    void Acquire() noexcept override { EnterCriticalSection(&section_); }
    void Release() noexcept override { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

}  // namespace

std::string LocalTimeText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[40];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return text;
}

// Wraps to 0 after about 49.7 days; unsigned subtraction of two ticks still gives the right span
// across one wrap.
std::uint32_t TickCount() noexcept { return GetTickCount(); }

std::uint32_t CurrentThreadId() noexcept { return GetCurrentThreadId(); }

std::unique_ptr<core::Lock> MakeSystemLock() { return std::make_unique<CriticalSectionLock>(); }

}  // namespace faultlib::host
