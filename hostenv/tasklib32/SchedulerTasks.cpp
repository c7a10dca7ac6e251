// The scheduler's tasks: creating them, adopting and leaving threads, yielding, joining, and
// the end of a task.  Windows code only.
#include "hostenv/tasklib32/Scheduler.h"
#include "hostenv/tasklib32/TaskThread.h"

namespace tasklib32 {

std::int32_t Scheduler::Create(const char* name, tasklib::control::TaskProc proc, void* param)
{
    if (proc == nullptr)
        return 0;
    HeldSection hold(lock_);
    Task* task = NewTask(name, false);
    if (task == nullptr)
        return 0;
    task->Proc = proc;
    task->Param = param;
    // The thread blocks on the task's event first, so it does nothing before the grant below.
    DWORD threadId = 0;
    if (!StartTaskThread(*task, threadId)) {
        tasks_.pop_back();  // never handed out, so the handle is not lost
        return 0;
    }
    task->SetThread(threadId);
    live_.push_back(task);
    MakeReady(*task);
    return task->Handle;
}

void Scheduler::RunCreated(Task& task)
{
    {
        HeldSection hold(lock_);
        BecomeCaller(task);
    }
    WaitForSingleObject(task.Wake.Get(), INFINITE);
    task.Proc(task.Param);
    HeldSection hold(lock_);
    Finish(task);
}

std::int32_t Scheduler::Adopt(const char* name)
{
    HeldSection hold(lock_);
    if (const Task* self = CallerTask())
        return self->Handle;
    Task* task = NewTask(name, true);
    if (task == nullptr)
        return 0;
    task->SetThread(GetCurrentThreadId());
    live_.push_back(task);
    BecomeCaller(*task);
    MakeReady(*task);
    SleepUntilGranted(*task, Deadline::Never());
    return task->Handle;
}

void Scheduler::Leave()
{
    HeldSection hold(lock_);
    Task* self = CallerTask();
    if (self != nullptr && self->Adopted)
        Finish(*self);
}

void Scheduler::YieldToReady()
{
    HeldSection hold(lock_);
    Task* self = CallerTask();
    if (self == nullptr || ready_.empty())
        return;
    self->State = TaskState::Ready;
    ready_.push_back(self);
    GiveUpBaton();
    SleepUntilGranted(*self, Deadline::Never());
}

bool Scheduler::Join(std::int32_t task, std::int32_t timeoutMs)
{
    HeldSection hold(lock_);
    if (task <= 0 || static_cast<std::size_t>(task) > tasks_.size() || timeoutMs < -1)
        return false;
    const Task& target = *tasks_[static_cast<std::size_t>(task) - 1];
    if (target.State == TaskState::Ended)
        return true;
    Task* self = CallerTask();
    if (self == &target)
        return false;
    if (self != nullptr) {
        return Block(*self, TaskState::WaitingTask, task, Deadline::After(timeoutMs),
                     [&target] { return target.State == TaskState::Ended; });
    }
    // Not a task: no baton to give up, just the task's end to wait for.  The event lives as
    // long as the library.
    const HANDLE ended = target.Ended.Get();
    ReleasedSection unlocked(lock_);
    return WaitForSingleObject(ended, Deadline::After(timeoutMs).RemainingMs()) == WAIT_OBJECT_0;
}

}  // namespace tasklib32
