// One task: its record, its place in the hand-over of the baton, its mailbox and its two
// events.  Owned by the scheduler until the library is unloaded, so that record pointers
// handed out never dangle.  Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "abi/tasklib32.h"
#include "hostenv/tasklib32/Mailbox.h"
#include "hostenv/tasklib32/Win32Objects.h"
#include "hostenv/tasklib32/TaskControl.h"
#include "hostenv/tasklib32/TaskState.h"

namespace tasklib32 {

constexpr std::size_t kTaskNameMax = 87;

struct Task {
    // A defined record with the name cut to kTaskNameMax; the events are created here (see
    // Valid).  name may be null.
    Task(std::int32_t handle, const char* name, bool adopted);
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Both events exist.
    bool Valid() const noexcept { return Wake && Ended; }
    void SetThread(DWORD threadId) noexcept;

    const std::int32_t Handle;
    const bool Adopted;              // an outside thread made a task by TaskAdoptThread
    TaskInfo Record{};               // what GetTaskInfo answers
    DWORD ThreadId = 0;
    TaskState State = TaskState::Ready;
    std::int32_t WaitingFor = 0;     // WaitingSignal: the code; WaitingTask: the task
    Mailbox Signals;
    KernelHandle Wake;               // auto-reset: set each time the task is given the baton
    KernelHandle Ended;              // manual-reset: set once the task has ended
    tasklib::control::TaskProc Proc = nullptr;
    void* Param = nullptr;
};

}  // namespace tasklib32
