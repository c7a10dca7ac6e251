// Native half of Platform.h for tests and tools: errno stands in for the last-error code, and
// global memory handles are blocks of malloc.
#include "platform/Platform.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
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

void FreeGlobalMemory(std::uintptr_t handle)
{
    if (handle != 0)
        std::free(reinterpret_cast<void*>(handle));
}

}  // namespace platform
