// The structured exception that a test host arms with TaskRaiseIn.  Windows code only.
#include "hostenv/tasklib32/ArmedRaise.h"

#include <windows.h>

#include "hostenv/tasklib32/Scheduler.h"
#include "hostenv/tasklib32/TaskControl.h"

namespace tasklib32 {

namespace {

// Guards g_raiseArming; a lock of its own, so that arming never waits for the scheduler.
CriticalSection g_raiseLock;

}  // namespace

RaiseArming<CriticalSection, HeldSection> g_raiseArming{g_raiseLock};

void ArmRaise(const char* function, std::int32_t task, std::int32_t when, std::int32_t count)
{
    g_raiseArming.Arm(function, task, when, count);
}

std::int32_t RaiseCount() { return g_raiseArming.RaiseCount(); }

void RaiseIfDue(Function function, RaisePoint point)
{
    const std::int32_t caller = TheScheduler().CallerTaskHandle();
    if (!g_raiseArming.TakeRaise(function, point, caller))
        return;
    const ULONG_PTR ordinal = static_cast<ULONG_PTR>(function);
    RaiseException(tasklib::control::kTaskLibRaiseCode, EXCEPTION_NONCONTINUABLE, 1, &ordinal);
}

}  // namespace tasklib32
