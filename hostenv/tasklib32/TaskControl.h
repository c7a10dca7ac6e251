// The control exports of TASKLIB32.DLL, for test hosts that create tasks, make threads tasks
// and read back what the library did.  Resolve them with GetProcAddress by the names below;
// all are stdcall.  Bad arguments are ignored or answered 0 / false (see README.md).
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace tasklib::control {

// The code a created task runs: void TaskProc(void* param), stdcall.  The task ends when it
// returns.
using TaskProc = void(SP_STDCALL*)(void* param);

// int32 TaskCreate(const char* name, TaskProc proc, void* param): a new task on a thread of
// its own, ready at once; it runs proc(param) once it gets the baton.  Its handle, 0 when proc
// is null or the system refuses a thread.  A null name is an empty one.
using TaskCreateFn = std::int32_t(SP_STDCALL*)(const char* name, TaskProc proc, void* param);
constexpr const char* kTaskCreate = "TaskCreate";

// int32 TaskAdoptThread(const char* name): makes the calling thread a task and waits for the
// baton.  Its handle; the handle it already has when the thread is a task; 0 on failure.
using TaskAdoptThreadFn = std::int32_t(SP_STDCALL*)(const char* name);
constexpr const char* kTaskAdoptThread = "TaskAdoptThread";

// void TaskLeaveThread(void): an adopted calling thread stops being a task (its task ends and
// gives up the baton).  Ignored on other threads.
using TaskLeaveThreadFn = void(SP_STDCALL*)();
constexpr const char* kTaskLeaveThread = "TaskLeaveThread";

// void TaskYield(void): on a task thread, gives the baton to the next ready task, if any, and
// takes it back in turn.  Ignored on other threads.
using TaskYieldFn = void(SP_STDCALL*)();
constexpr const char* kTaskYield = "TaskYield";

// bool8 TaskJoin(int32 task, int32 timeoutMs): waits until the task has ended (-1 no limit,
// 0 just asks); a task caller gives up the baton meanwhile.  1: ended; 0: time-out, a handle
// never given out, the caller's own task, or a time-out below -1.
using TaskJoinFn = Bool8(SP_STDCALL*)(std::int32_t task, std::int32_t timeoutMs);
constexpr const char* kTaskJoin = "TaskJoin";

// void TaskSetSystemSleepTime(uint32 ms): what GetSystemSleepTime answers from now on.
using TaskSetSystemSleepTimeFn = void(SP_STDCALL*)(std::uint32_t ms);
constexpr const char* kTaskSetSystemSleepTime = "TaskSetSystemSleepTime";

// void TaskSetNoSwitchMode(bool8 on): what GetNoSwitchMode answers from now on.
using TaskSetNoSwitchModeFn = void(SP_STDCALL*)(Bool8 on);
constexpr const char* kTaskSetNoSwitchMode = "TaskSetNoSwitchMode";

// void TaskSetInitializeFinalize(bool8 on): what IsInitializeFinalize answers from now on.
using TaskSetInitializeFinalizeFn = void(SP_STDCALL*)(Bool8 on);
constexpr const char* kTaskSetInitializeFinalize = "TaskSetInitializeFinalize";

// int32 TaskGetPrintAllStacksCalls(void): PrintAllStacks calls since the library was loaded.
using TaskGetPrintAllStacksCallsFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kTaskGetPrintAllStacksCalls = "TaskGetPrintAllStacksCalls";

// int32 TaskGetRunningTask(void): the task holding the baton, 0 when none does.
using TaskGetRunningTaskFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kTaskGetRunningTask = "TaskGetRunningTask";

// int32 TaskGetSwitchCount(void): how often the baton was given to a task since the library
// was loaded.
using TaskGetSwitchCountFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kTaskGetSwitchCount = "TaskGetSwitchCount";

// void TaskRaiseIn(const char* function, int32 task, int32 when, int32 count): the next `count`
// calls of the interface function of that exported name (exact spelling) made on the thread
// of task `task` (0: calls from any thread, task or not) raise a structured exception instead
// of going on (kRaiseOnEntry: before the call changes anything) or instead of returning
// (kRaiseOnReturn: after all its work).  A call counts when it reaches that point, so a
// WaitSignal that already waits when the arming comes raises when it returns.  Arming a
// function again replaces its arming; count <= 0 disarms it; a null or empty name disarms
// everything and zeroes the raise count.  An unknown name or `when` is ignored.  The
// exception: code kTaskLibRaiseCode, EXCEPTION_NONCONTINUABLE, one parameter, the function's
// ordinal.
using TaskRaiseInFn = void(SP_STDCALL*)(const char* function, std::int32_t task, std::int32_t when,
                                        std::int32_t count);
constexpr const char* kTaskRaiseIn = "TaskRaiseIn";
// int32 TaskGetRaiseCount(void): exceptions raised by armed functions since load (or since the
// last TaskRaiseIn(null, ...)).
using TaskGetRaiseCountFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kTaskGetRaiseCount = "TaskGetRaiseCount";
constexpr std::uint32_t kTaskLibRaiseCode = 0xE0005441u;  // exception code raised
constexpr std::int32_t kRaiseOnEntry = 0;                 // when: before the function does anything
constexpr std::int32_t kRaiseOnReturn = 1;                // when: after the function has done all its work

}  // namespace tasklib::control
