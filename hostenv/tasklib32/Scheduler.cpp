// The scheduler: the hand-over of the baton and the questions about tasks.  Windows code only.
#include "hostenv/tasklib32/Scheduler.h"

#include <algorithm>

#include "abi/PString.h"
#include "hostenv/tasklib32/SignalExistsEvent.h"

namespace tasklib32 {

Scheduler& TheScheduler()
{
    // Constructed with the library, destroyed when it is unloaded.  Created tasks keep the
    // library loaded while they run (TaskThread.cpp), so no task thread outlives it.
    static Scheduler scheduler;
    return scheduler;
}

// ---- the baton --------------------------------------------------------------------------

void Scheduler::Grant(Task& task)
{
    holder_.store(&task, std::memory_order_release);
    task.State = TaskState::Running;
    ++switches_;
    SetEvent(task.Wake.Get());
}

void Scheduler::MakeReady(Task& task)
{
    task.State = TaskState::Ready;
    if (holder_.load(std::memory_order_relaxed) == nullptr)
        Grant(task);
    else
        ready_.push_back(&task);
}

void Scheduler::GiveUpBaton()
{
    holder_.store(nullptr, std::memory_order_release);
    if (ready_.empty())
        return;
    Task* next = ready_.front();
    ready_.pop_front();
    Grant(*next);
}

bool Scheduler::SleepUntilGranted(Task& self, const Deadline& deadline)
{
    DWORD result;
    {
        ReleasedSection unlocked(lock_);
        result = WaitForSingleObject(self.Wake.Get(), deadline.RemainingMs());
    }
    if (result == WAIT_OBJECT_0)
        return true;
    // Looked at now, the deadline stays passed however long the grant below takes (its 32-bit
    // ticks may wrap meanwhile).
    deadline.Passed();
    // Time is up.  Unless someone made the task ready meanwhile, it gets in line itself; in
    // either case the grant is still to come (or its event already set) and is taken here.
    const bool timedOut = IsWaiting(self.State);
    if (timedOut)
        MakeReady(self);
    {
        ReleasedSection unlocked(lock_);
        WaitForSingleObject(self.Wake.Get(), INFINITE);
    }
    return !timedOut;
}

// ---- the tasks --------------------------------------------------------------------------

Task* Scheduler::CallerTask() const
{
    if (caller_.Ready())
        return caller_.Get();
    const DWORD thread = GetCurrentThreadId();
    const auto it = std::find_if(live_.begin(), live_.end(), [thread](const Task* t) { return t->ThreadId == thread; });
    return it == live_.end() ? nullptr : *it;
}

void Scheduler::BecomeCaller(Task& task) { caller_.Set(&task); }

Task* Scheduler::Existing(std::int32_t task) const
{
    if (task <= 0 || static_cast<std::size_t>(task) > tasks_.size())
        return nullptr;
    Task* t = tasks_[static_cast<std::size_t>(task) - 1].get();
    return t->State == TaskState::Ended ? nullptr : t;
}

Task* Scheduler::NewTask(const char* name, bool adopted)
{
    if (tasks_.size() >= static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    try {
        const auto handle = static_cast<std::int32_t>(tasks_.size() + 1);
        auto task = std::make_unique<Task>(handle, name, adopted);
        if (!task->Valid())
            return nullptr;
        live_.reserve(live_.size() + 1);
        tasks_.push_back(std::move(task));
        return tasks_.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Scheduler::Finish(Task& task)
{
    task.State = TaskState::Ended;
    task.Record.Defined = 0;
    DropSignals(task.Signals.Clear());
    live_.erase(std::remove(live_.begin(), live_.end(), &task), live_.end());
    // A task ends on its own thread (at the end of its procedure, or when it leaves), which is
    // from now on no task.
    if (caller_.Get() == &task)
        caller_.Set(nullptr);
    SetEvent(task.Ended.Get());
    for (Task* t : live_) {
        if (t->State == TaskState::WaitingTask && t->WaitingFor == task.Handle)
            MakeReady(*t);
    }
    if (holder_.load(std::memory_order_relaxed) == &task)
        GiveUpBaton();
}

// ---- questions --------------------------------------------------------------------------

std::int32_t Scheduler::CurrentHandle()
{
    if (!caller_.Ready()) {
        HeldSection hold(lock_);
        if (const Task* self = CallerTask())
            return self->Handle;
        const Task* holder = holder_.load(std::memory_order_relaxed);
        return holder != nullptr ? holder->Handle : 0;
    }
    if (const Task* self = caller_.Get())
        return self->Handle;
    const Task* holder = holder_.load(std::memory_order_acquire);
    return holder != nullptr ? holder->Handle : 0;
}

std::int32_t Scheduler::CallerTaskHandle()
{
    HeldSection hold(lock_);
    const Task* self = CallerTask();
    return self != nullptr ? self->Handle : 0;
}

TaskInfo* Scheduler::Info(std::int32_t task)
{
    HeldSection hold(lock_);
    Task* t = Existing(task);
    return t != nullptr ? &t->Record : nullptr;
}

bool Scheduler::CallerHoldsBaton()
{
    if (!caller_.Ready()) {
        HeldSection hold(lock_);
        const Task* holder = holder_.load(std::memory_order_relaxed);
        return holder != nullptr && holder->ThreadId == GetCurrentThreadId();
    }
    const Task* self = caller_.Get();
    return self != nullptr && holder_.load(std::memory_order_acquire) == self;
}

std::int32_t Scheduler::Holder()
{
    HeldSection hold(lock_);
    const Task* holder = holder_.load(std::memory_order_relaxed);
    return holder != nullptr ? holder->Handle : 0;
}

std::int32_t Scheduler::SwitchCount()
{
    HeldSection hold(lock_);
    return switches_;
}

std::vector<TaskSnapshot> Scheduler::Snapshot()
{
    HeldSection hold(lock_);
    std::vector<TaskSnapshot> tasks;
    tasks.reserve(live_.size());
    for (const Task* t : live_)
        tasks.push_back({t->Handle, LoadPString(t->Record.Name), t->State, t->WaitingFor});
    return tasks;
}

}  // namespace tasklib32
