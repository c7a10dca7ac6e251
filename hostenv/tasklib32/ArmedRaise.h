// The structured exception that a test host arms with TaskRaiseIn, raised from inside the
// interface function that is due, so that the caller sees it come out of the call: code
// kTaskLibRaiseCode, non-continuable, one parameter, the function's ordinal.  Windows code
// only.
#pragma once

#include <cstdint>

#include "hostenv/tasklib32/RaiseArming.h"
#include "hostenv/tasklib32/Win32Objects.h"

namespace tasklib32 {

// The library's arming, under a lock of its own.  Read here only through MayRaise; everything
// else goes through the functions below.
extern RaiseArming<CriticalSection, HeldSection> g_raiseArming;

// TaskRaiseIn: arms, disarms or disarms all (RaiseArming::Arm).
void ArmRaise(const char* function, std::int32_t task, std::int32_t when, std::int32_t count);
// TaskGetRaiseCount: raises taken since load or the last disarming of all.
std::int32_t RaiseCount();
// A call of an armed function reaches point: raises when its arming is due for the calling
// thread.  No lock is held while it raises.
void RaiseIfDue(Function function, RaisePoint point);

// The check at both points of every interface call; unarmed, one relaxed load.
inline void RaiseIfArmed(Function function, RaisePoint point)
{
    if (g_raiseArming.MayRaise(function))
        RaiseIfDue(function, point);
}

}  // namespace tasklib32
