// The end of a wait, from a time-out in milliseconds (-1: no limit).  Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tasklib32 {

class Deadline {
public:
    // The wait ends timeoutMs from now; -1 (or any negative value) never.
    static Deadline After(std::int32_t timeoutMs) noexcept;
    static Deadline Never() noexcept { return Deadline(); }

    // Milliseconds left, for WaitForSingleObject: INFINITE without a limit, 0 once passed.
    DWORD RemainingMs() const noexcept;
    bool Passed() const noexcept { return RemainingMs() == 0; }

private:
    Deadline() = default;
    bool limited_ = false;
    ULONGLONG end_ = 0;
};

}  // namespace tasklib32
