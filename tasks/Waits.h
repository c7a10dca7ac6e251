// Task-aware primitives: whether the calling thread is the task library's current task, the
// guard against waiting while task switches are forbidden, the signal wait and the sleep.
#pragma once

#include <cstdint>

#include "abi/tasklib32.h"
#include "diagnostics/ErrorCodes.h"

namespace tasks {

using diagnostics::kNoSwitchModeCode;

// True when the calling thread runs the task library's current task, so that the library's
// waiting operations may be used; false on an independent thread.
bool InTrustedThread();
// The same, and when true also the current task's handle (GetTaskHandle), asked in one go.
bool InTrustedThread(std::int32_t& task);

// Reports 140 when the task library forbids task switches outside its start-up and shut-down.
void CheckNoSwitchMode();

// CheckNoSwitchMode, then the library's WaitSignal.
bool TaskWaitSignal(std::int32_t code, SignalRec& record, std::int32_t timeout);

// Sleeps in the way that suits the calling thread: a plain sleep on an independent thread; on
// a task, short sleeps on the signal-exists handle (never longer than the system sleep time)
// and long sleeps through a signal wait that lets other tasks run.
void TaskSleep(std::uint32_t milliseconds);

// An unsigned millisecond count as the task library's signed time-out: above 2^31 - 1 it means
// no limit (-1).
std::int32_t LibraryTimeout(std::uint32_t milliseconds);

}  // namespace tasks
