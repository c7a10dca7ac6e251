// The slow path of SpinLock.h: the wait of a thread that found the lock held.
#include "platform/SpinLock.h"

#include "platform/Platform.h"

namespace platform {

void SpinLock::EnterWhenLetGo() noexcept
{
    for (std::uint32_t tries = 0;; ++tries) {
        // Read before the exchange: waiting threads keep the word in their caches shared
        // instead of taking it from the holder on every look.
        if (!Held.load(std::memory_order_relaxed) && !Held.exchange(true, std::memory_order_acquire))
            return;
        if (tries < kSpins)
            CpuRelax();
        else if (tries < kSpins + kYields)
            platform::Sleep(0);
        else
            platform::Sleep(1);
    }
}

}  // namespace platform
