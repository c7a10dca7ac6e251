// The end of a wait on a wrapping 32-bit tick count.  Platform-free.
#include "hostenv/tasklib32/Deadline.h"

namespace tasklib32 {

Deadline Deadline::After(std::int32_t timeoutMs, TickSource ticks) noexcept
{
    Deadline d;
    if (timeoutMs >= 0) {
        d.ticks_ = ticks;
        d.start_ = ticks();
        d.timeoutMs_ = static_cast<std::uint32_t>(timeoutMs);
    }
    return d;
}

std::uint32_t Deadline::RemainingMs() const noexcept
{
    if (ticks_ == nullptr)
        return kNoLimit;
    if (passed_)
        return 0;
    // Unsigned subtraction: the time gone, also when the tick count wrapped since the start.
    const std::uint32_t elapsed = ticks_() - start_;
    if (elapsed >= timeoutMs_) {
        passed_ = true;
        return 0;
    }
    // Below 2^31: never kNoLimit.
    return timeoutMs_ - elapsed;
}

}  // namespace tasklib32
