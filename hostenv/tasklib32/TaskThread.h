// The operating-system thread of a created task.  Windows code only.
#pragma once

#include <windows.h>

#include "hostenv/tasklib32/Task.h"

namespace tasklib32 {

// Starts the thread that runs the task (Scheduler::RunCreated); false when the system refuses.
// The thread holds a reference to the library until its very end, so that the library is not
// unloaded under a running task.
bool StartTaskThread(Task& task, DWORD& threadId);

}  // namespace tasklib32
