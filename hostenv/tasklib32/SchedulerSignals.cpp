// The scheduler's signals: waiting for one, sending, removing, and the signal-exists event
// that follows the number pending.  Windows code only.
#include <new>

#include "hostenv/tasklib32/Scheduler.h"
#include "hostenv/tasklib32/SignalExistsEvent.h"

namespace tasklib32 {

bool Scheduler::TakeSignal(Task& task, std::int32_t code, Signal& out)
{
    if (!task.Signals.TakeFirst(code, out))
        return false;
    DropSignals(1);
    return true;
}

// Callers take the signals out of a mailbox first and pass how many went, so pending_ stays the
// sum over all mailboxes: with 3 pending, dropping 2 leaves 1 and the event stays set.
void Scheduler::DropSignals(std::size_t count)
{
    if (count == 0)
        return;
    pending_ -= count;
    if (pending_ == 0)
        ResetEvent(SignalExistsEvent());
}

bool Scheduler::Wait(std::int32_t code, SignalRec* record, std::int32_t timeoutMs)
{
    HeldSection hold(lock_);
    Task* self = CallerTask();
    // This early exit leaves the record untouched, whereas a wait that times out sets Word2 to 1.
    if (self == nullptr || timeoutMs < -1)
        return false;
    Signal signal{};
    // A poll with no other task ready has no one to give the baton to.
    const bool nobodyElse = timeoutMs == 0 && ready_.empty();
    // A signal already queued is taken without giving up the baton; otherwise Block retries the
    // take after each wake-up, since Remove may have emptied the mailbox meanwhile.
    const bool delivered =
        TakeSignal(*self, code, signal) ||
        (!nobodyElse && Block(*self, TaskState::WaitingSignal, code, Deadline::After(timeoutMs),
              [&] { return TakeSignal(*self, code, signal); }));
    if (record == nullptr)
        return delivered;
    if (!delivered) {
        record->Word2 = 1;
        return false;
    }
    record->Word1 = signal.Code;
    record->Word2 = 0;
    record->Word3 = signal.Data1;
    record->Word4 = signal.Data2;
    return true;
}

bool Scheduler::Send(std::int32_t task, const Signal& signal)
{
    HeldSection hold(lock_);
    Task* target = Existing(task);
    if (target == nullptr)
        return false;
    try {
        target->Signals.Push(signal);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Counted only after Push succeeded, so a failed send changes neither the count nor the event.
    if (pending_++ == 0)
        SetEvent(SignalExistsEvent());
    // MakeReady changes the state, so a second matching signal cannot put the task in line twice.
    if (target->State == TaskState::WaitingSignal && target->WaitingFor == signal.Code)
        MakeReady(*target);
    return true;
}

void Scheduler::Remove(std::int32_t task, std::int32_t code)
{
    HeldSection hold(lock_);
    if (Task* target = Existing(task))
        DropSignals(target->Signals.RemoveCode(code));
}

}  // namespace tasklib32
