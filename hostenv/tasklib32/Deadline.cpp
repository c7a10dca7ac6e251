// The end of a wait.  Windows code only.
#include "hostenv/tasklib32/Deadline.h"

namespace tasklib32 {

Deadline Deadline::After(std::int32_t timeoutMs) noexcept
{
    Deadline d;
    if (timeoutMs >= 0) {
        d.limited_ = true;
        d.end_ = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    }
    return d;
}

DWORD Deadline::RemainingMs() const noexcept
{
    if (!limited_)
        return INFINITE;
    const ULONGLONG now = GetTickCount64();
    // end_ - now is below 2^31 for any int32 time-out, so it never reaches INFINITE.
    return now >= end_ ? 0 : static_cast<DWORD>(end_ - now);
}

}  // namespace tasklib32
