// The system's millisecond tick count for the deadlines of waits.  Windows code only.
#include <windows.h>

#include "hostenv/tasklib32/Deadline.h"

namespace tasklib32 {

static_assert(Deadline::kNoLimit == INFINITE, "a deadline without a limit waits INFINITE");

std::uint32_t SystemTicks() noexcept
{
    return GetTickCount();
}

}  // namespace tasklib32
