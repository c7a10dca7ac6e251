// The scheduler of TASKLIB32.DLL: the tasks, the baton and its hand-over, the mailboxes.
//
// A task runs only while it holds the baton, so at most one task runs at a time.  A task gives
// the baton up only inside the library's waiting operations (WaitSignal, TaskYield, TaskJoin)
// and when it ends; the baton then goes to the task that became ready first (FIFO).  A task
// that holds no baton is blocked on its own auto-reset event, which is set exactly once per
// hand-over to it.  One critical section guards all of it; no task code ever runs under it.
// Two questions are answered without it (CallerSlot.h): the holder is also published in an
// atomic word, and each task's thread keeps its own task in a slot of its own.
// Windows code only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "abi/tasklib32.h"
#include "hostenv/tasklib32/CallerSlot.h"
#include "hostenv/tasklib32/Deadline.h"
#include "hostenv/tasklib32/StackReport.h"
#include "hostenv/tasklib32/Task.h"
#include "hostenv/tasklib32/TaskControl.h"
#include "hostenv/tasklib32/Win32Objects.h"

namespace tasklib32 {

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // ---- tasks (SchedulerTasks.cpp)
    // A new task on a thread of its own, ready at once; its handle, 0 on failure.
    std::int32_t Create(const char* name, tasklib::control::TaskProc proc, void* param);
    // The body of a created task's thread: waits for the baton, runs the task, ends it.
    void RunCreated(Task& task);
    // Makes the calling thread a task and waits for the baton; its handle, 0 on failure.
    std::int32_t Adopt(const char* name);
    // An adopted calling thread's task ends.
    void Leave();
    void YieldToReady();
    bool Join(std::int32_t task, std::int32_t timeoutMs);

    // ---- signals (SchedulerSignals.cpp)
    bool Wait(std::int32_t code, SignalRec* record, std::int32_t timeoutMs);
    bool Send(std::int32_t task, const Signal& signal);
    void Remove(std::int32_t task, std::int32_t code);

    // ---- questions (Scheduler.cpp)
    // The calling thread's task, else the baton holder, else 0.  Without the lock.
    std::int32_t CurrentHandle();
    // The calling thread's task, 0 when the thread is no task.
    std::int32_t CallerTaskHandle();
    // The record of an existing task, else null.
    TaskInfo* Info(std::int32_t task);
    // The calling thread is the thread of the baton holder.  Without the lock.
    bool CallerHoldsBaton();
    std::int32_t Holder();
    std::int32_t SwitchCount();
    std::vector<TaskSnapshot> Snapshot();

private:
    // Everything below runs with lock_ held.
    // The calling thread's task, or null: its slot, or without one a look through the tasks.
    Task* CallerTask() const;
    // The calling thread becomes task (its own thread, before it runs as the task).
    void BecomeCaller(Task& task);
    Task* Existing(std::int32_t task) const;
    // A new task record, owned for good; null when memory or the system's events run out.
    Task* NewTask(const char* name, bool adopted);
    void Grant(Task& task);
    void MakeReady(Task& task);
    void GiveUpBaton();
    // Blocks the calling task, which does not hold the baton, until it is given the baton.
    // Answers false when the deadline passed while it waited (it became ready itself then).
    bool SleepUntilGranted(Task& self, const Deadline& deadline);
    // The calling task gives up the baton and waits in `state` until done() holds (checked each
    // time it has the baton back) or the deadline passes.  Returns holding the baton.
    template <class Done>
    bool Block(Task& self, TaskState state, std::int32_t waitingFor, const Deadline& deadline, Done done);
    bool TakeSignal(Task& task, std::int32_t code, Signal& out);
    void DropSignals(std::size_t count);
    // Ends the task: record undefined, signals dropped, joiners ready, baton handed on.
    void Finish(Task& task);

    CriticalSection lock_;
    std::vector<std::unique_ptr<Task>> tasks_;  // every task ever made, at index handle - 1
    std::vector<Task*> live_;                   // the existing tasks, oldest first
    std::deque<Task*> ready_;                   // empty whenever no task holds the baton
    // Written under the lock only; read without it by the questions.  Only the holder's own
    // thread takes the baton from it (it gives it up in a wait or when it ends), so the
    // holder's thread reads itself here for as long as it runs outside the library's waits,
    // and any other thread reads the holder of some moment during its call.  Task records are
    // never freed while the library is loaded, so the record read is always there.
    std::atomic<Task*> holder_{nullptr};
    CallerSlot caller_;
    std::size_t pending_ = 0;                   // signals in all mailboxes
    std::int32_t switches_ = 0;
};

// The library's one scheduler.
Scheduler& TheScheduler();

template <class Done>
bool Scheduler::Block(Task& self, TaskState state, std::int32_t waitingFor, const Deadline& deadline, Done done)
{
    for (;;) {
        self.State = state;
        self.WaitingFor = waitingFor;
        GiveUpBaton();
        const bool woken = SleepUntilGranted(self, deadline);
        if (done())
            return true;
        // Woken, but what woke it is gone again (signals removed meanwhile): wait on.
        if (!woken || deadline.Passed())
            return false;
    }
}

}  // namespace tasklib32
