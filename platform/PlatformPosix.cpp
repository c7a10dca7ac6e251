// Native half of Platform.h for tests and tools: errno stands in for the last-error code, and
// global memory handles are blocks of malloc.
#include "platform/Platform.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace platform {

std::uint32_t TickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t LastSystemError() { return static_cast<std::uint32_t>(errno); }

void SetLastSystemError(std::uint32_t code) { errno = static_cast<int>(code); }

void Sleep(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

LocalTime LocalTimeNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return {static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
            static_cast<unsigned>(local.tm_mday),        static_cast<unsigned>(local.tm_hour),
            static_cast<unsigned>(local.tm_min),         static_cast<unsigned>(local.tm_sec),
            static_cast<unsigned>(millis)};
}

void FreeGlobalMemory(std::uintptr_t handle)
{
    if (handle != 0)
        std::free(reinterpret_cast<void*>(handle));
}

}  // namespace platform
