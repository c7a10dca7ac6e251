// The structured exception that a test host arms with TaskRaiseIn.  Windows code only.
#include "hostenv/tasklib32/ArmedRaise.h"

#include <windows.h>

#include "hostenv/tasklib32/CriticalSection.h"
#include "hostenv/tasklib32/Scheduler.h"
#include "hostenv/tasklib32/TaskControl.h"

namespace tasklib32 {

namespace {

// The arming and the lock that guards it; a lock of its own, so that arming never waits for
// the scheduler.
struct Raising {
    CriticalSection Lock;
    RaiseArming Arming;
};

Raising g_raising;

}  // namespace

void ArmRaise(const char* function, std::int32_t task, std::int32_t when, std::int32_t count)
{
    ScopedLock hold(g_raising.Lock);
    g_raising.Arming.Arm(function, task, when, count);
}

std::int32_t RaiseCount()
{
    ScopedLock hold(g_raising.Lock);
    return g_raising.Arming.RaiseCount();
}

void RaiseIfArmed(Function function, RaisePoint point)
{
    if (!g_raising.Arming.MayRaise(function))
        return;
    const std::int32_t caller = TheScheduler().CallerTaskHandle();
    bool due = false;
    {
        ScopedLock hold(g_raising.Lock);
        due = g_raising.Arming.TakeRaise(function, point, caller);
    }
    if (!due)
        return;
    const ULONG_PTR ordinal = static_cast<ULONG_PTR>(function);
    RaiseException(tasklib::control::kTaskLibRaiseCode, EXCEPTION_NONCONTINUABLE, 1, &ordinal);
}

}  // namespace tasklib32
