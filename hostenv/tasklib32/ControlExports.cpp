// The control exports of TASKLIB32.DLL, for test hosts (ordinals from 100, TaskControl.h).
// Windows code only.
#include <type_traits>

#include "hostenv/tasklib32/ArmedRaise.h"
#include "hostenv/tasklib32/Scheduler.h"
#include "hostenv/tasklib32/Settings.h"
#include "hostenv/tasklib32/TaskControl.h"

using tasklib32::TheScheduler;
namespace control = tasklib::control;

extern "C" {

// TaskCreate (TASKLIB32.100): a new task that runs proc(param) on a thread of its own once it
// gets the baton; ready at once.  Its handle, 0 for a null proc or when the system refuses.
std::int32_t SP_STDCALL TaskCreate(const char* name, control::TaskProc proc, void* param)
{
    return TheScheduler().Create(name, proc, param);
}

// TaskAdoptThread (TASKLIB32.101): makes the calling thread a task and returns once it holds
// the baton; its handle (the one it has, if it is a task already), 0 on failure.
std::int32_t SP_STDCALL TaskAdoptThread(const char* name)
{
    return TheScheduler().Adopt(name);
}

// TaskLeaveThread (TASKLIB32.102): the adopted calling thread's task ends and gives up the
// baton; ignored on any other thread.
void SP_STDCALL TaskLeaveThread()
{
    TheScheduler().Leave();
}

// TaskYield (TASKLIB32.103): the calling task lets every task ready before it run first; does
// nothing when none is ready or the caller is no task.
void SP_STDCALL TaskYield()
{
    TheScheduler().YieldToReady();
}

// TaskJoin (TASKLIB32.104): waits until the task has ended (-1 no limit); a task caller gives
// up the baton meanwhile.  False after the time-out, for a handle never given out, for the
// caller's own task and for a time-out below -1.
Bool8 SP_STDCALL TaskJoin(std::int32_t task, std::int32_t timeoutMs)
{
    return ToBool8(TheScheduler().Join(task, timeoutMs));
}

// TaskSetSystemSleepTime (TASKLIB32.105): what GetSystemSleepTime answers from now on.
void SP_STDCALL TaskSetSystemSleepTime(std::uint32_t ms)
{
    tasklib32::SetSystemSleepTime(ms);
}

// TaskSetNoSwitchMode (TASKLIB32.106): what GetNoSwitchMode answers from now on.
void SP_STDCALL TaskSetNoSwitchMode(Bool8 on)
{
    tasklib32::SetNoSwitchMode(FromBool8(on));
}

// TaskSetInitializeFinalize (TASKLIB32.107): what IsInitializeFinalize answers from now on.
void SP_STDCALL TaskSetInitializeFinalize(Bool8 on)
{
    tasklib32::SetInitializeFinalize(FromBool8(on));
}

// TaskGetPrintAllStacksCalls (TASKLIB32.108): PrintAllStacks calls since the library loaded.
std::int32_t SP_STDCALL TaskGetPrintAllStacksCalls()
{
    return tasklib32::PrintAllStacksCalls();
}

// TaskGetRunningTask (TASKLIB32.109): the task holding the baton, 0 when none does.
std::int32_t SP_STDCALL TaskGetRunningTask()
{
    return TheScheduler().Holder();
}

// TaskGetSwitchCount (TASKLIB32.110): how often the baton was given to a task so far.
std::int32_t SP_STDCALL TaskGetSwitchCount()
{
    return TheScheduler().SwitchCount();
}

// TaskRaiseIn (TASKLIB32.111): the next `count` calls of the named interface function on the
// thread of `task` (0: any thread) raise at entry (0) or at return (1); count <= 0 disarms it,
// a null or empty name disarms all and zeroes the raise count.
void SP_STDCALL TaskRaiseIn(const char* function, std::int32_t task, std::int32_t when, std::int32_t count)
{
    tasklib32::ArmRaise(function, task, when, count);
}

// TaskGetRaiseCount (TASKLIB32.112): exceptions raised by armed functions since load or since
// all were disarmed.
std::int32_t SP_STDCALL TaskGetRaiseCount()
{
    return tasklib32::RaiseCount();
}

}  // extern "C"

// The exports have exactly the function types that TaskControl.h gives test hosts.
static_assert(std::is_same_v<decltype(&TaskCreate), control::TaskCreateFn>);
static_assert(std::is_same_v<decltype(&TaskAdoptThread), control::TaskAdoptThreadFn>);
static_assert(std::is_same_v<decltype(&TaskLeaveThread), control::TaskLeaveThreadFn>);
static_assert(std::is_same_v<decltype(&TaskYield), control::TaskYieldFn>);
static_assert(std::is_same_v<decltype(&TaskJoin), control::TaskJoinFn>);
static_assert(std::is_same_v<decltype(&TaskSetSystemSleepTime), control::TaskSetSystemSleepTimeFn>);
static_assert(std::is_same_v<decltype(&TaskSetNoSwitchMode), control::TaskSetNoSwitchModeFn>);
static_assert(std::is_same_v<decltype(&TaskSetInitializeFinalize), control::TaskSetInitializeFinalizeFn>);
static_assert(std::is_same_v<decltype(&TaskGetPrintAllStacksCalls), control::TaskGetPrintAllStacksCallsFn>);
static_assert(std::is_same_v<decltype(&TaskGetRunningTask), control::TaskGetRunningTaskFn>);
static_assert(std::is_same_v<decltype(&TaskGetSwitchCount), control::TaskGetSwitchCountFn>);
static_assert(std::is_same_v<decltype(&TaskRaiseIn), control::TaskRaiseInFn>);
static_assert(std::is_same_v<decltype(&TaskGetRaiseCount), control::TaskGetRaiseCountFn>);
static_assert(control::kRaiseOnEntry == static_cast<std::int32_t>(tasklib32::RaisePoint::OnEntry) &&
                  control::kRaiseOnReturn == static_cast<std::int32_t>(tasklib32::RaisePoint::OnReturn),
              "TaskRaiseIn's numbers are those of the arming");
