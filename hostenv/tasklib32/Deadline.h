// The end of a wait, from a time-out in milliseconds (-1: no limit), measured on a 32-bit
// millisecond tick count.  Platform-free: the tick source is a parameter (SystemTicks, the
// Windows tick count, in the library; a settable clock in tests).
//
// A 32-bit tick count (GetTickCount, which Windows XP has; GetTickCount64 it lacks) wraps to 0
// every 2^32 ms, about 49.7 days.  A deadline therefore keeps the tick at its start and its
// time-out, never an end tick: the time gone is the difference of two ticks in unsigned 32-bit
// arithmetic, now - start, which is right across a wrap as long as it is below 2^32 ms.  Every
// time-out is below 2^31 ms, and a wait on the deadline returns within its remaining time, so
// a deadline is looked at well within that; once it has been seen passed it stays passed,
// however late it is looked at again.
#pragma once

#include <cstdint>

namespace tasklib32 {

// Milliseconds since some start, wrapping every 2^32 ms.
using TickSource = std::uint32_t (*)();

// The system's tick count (GetTickCount; Windows code only, SystemTicks.cpp).
std::uint32_t SystemTicks() noexcept;

class Deadline {
public:
    // What RemainingMs answers without a limit: the waits' INFINITE.
    static constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;

    // The wait ends timeoutMs from now; -1 (or any negative value) never.
    static Deadline After(std::int32_t timeoutMs, TickSource ticks = SystemTicks) noexcept;
    static Deadline Never() noexcept { return Deadline(); }

    // Milliseconds left, for WaitForSingleObject: kNoLimit without a limit, 0 once passed.
    std::uint32_t RemainingMs() const noexcept;
    bool Passed() const noexcept { return RemainingMs() == 0; }

private:
    Deadline() = default;
    TickSource ticks_ = nullptr;  // null: no limit
    std::uint32_t start_ = 0;
    std::uint32_t timeoutMs_ = 0;
    mutable bool passed_ = false;  // seen passed once: stays passed (a deadline is one thread's)
};

}  // namespace tasklib32
