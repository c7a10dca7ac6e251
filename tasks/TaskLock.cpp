// The task-aware critical section: mutex mode, the independent thread's switch to it, and the
// task queue with its hand-over.
#include "tasks/TaskLock.h"

#include <utility>

#include "diagnostics/ErrorCodes.h"
#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ErrorState.h"
#include "diagnostics/ForeignCall.h"
#include "platform/Lock.h"
#include "platform/Platform.h"
#include "tasks/TaskLibrary.h"
#include "tasks/Waits.h"

namespace tasks {
namespace {

using diagnostics::FmtArgs;
using diagnostics::kLockDestroyedCode;
using diagnostics::kLockHolderEndedCode;
using diagnostics::kLockQueueOverflowCode;
using diagnostics::kLockTimeoutCode;
using diagnostics::kLockWaitingCode;
using diagnostics::PendingFault;
using diagnostics::ReportErrorFmt;

constexpr std::uint32_t kPollInterval = 50;

// What one path of EnterTaskLock came to.
enum class PathResult { Entered, Refused, GoesToMutex };

// One hand-over signal to a waiting task; false when the library cannot reach the task.  A
// second signal after a raise is harmless: the waiter takes the lock only when it really is
// entry 1, and drops the hand-over signals still pending once it has the lock.
bool SignalHandOver(std::int32_t task, PendingFault& fault)
{
    return SendSignalOnceMoreOnRaise(task, kHandOverSignal, 0, 0, fault);
}

// Signals entry 1 until one can be reached; unreachable tasks are dropped from the queue.
void HandOver(tTaskLock& lock, PendingFault& fault)
{
    for (;;) {
        std::int32_t next = 0;
        {
            platform::LockScope guard(lock.SwitchGuard);
            if (lock.Queue.Count <= 0)
                return;
            next = lock.Queue.Entry(1);
        }
        if (SignalHandOver(next, fault))
            return;
        platform::LockScope guard(lock.SwitchGuard);
        if (lock.Queue.OwnedBy(next))
            RemoveQueuedTask(lock, next);
    }
}

// The calling thread (self, its token) now holds the mutex it created or waited for itself.
void OwnMutex(tTaskLock& lock, std::uint32_t self)
{
    lock.Owned.Thread.store(self, std::memory_order_relaxed);
    lock.Owned.Recursion = 0;
    ++lock.HeldLevels;
}

// Run by the entrant that has just got the mutex.  What the lock still records of a holder
// then belongs to one whose thread ended inside the lock (a leave clears the record before it
// gives the mutex back): a thread that owned the mutex itself, whose end abandoned it, or a
// task whose wait thread gave the mutex back when the task's thread ended.  The record goes,
// with the levels the holder never left; true when there was one.  Only the mutex's holder
// writes these fields, so they are read without the guard; other tasks read them under it.
bool ClearEndedHolder(tTaskLock& lock)
{
    bool found = false;
    if (lock.Owned.Thread.load(std::memory_order_relaxed) != 0) {
        lock.HeldLevels -= lock.Owned.Recursion + 1;
        lock.Owned.Thread.store(0, std::memory_order_relaxed);
        lock.Owned.Recursion = 0;
        found = true;
    }
    if (!lock.Kept.Hold)
        return found;
    tMutexHold ended;  // given back (to the spare, or destroyed) outside the guard
    {
        platform::LockScope guard(lock.SwitchGuard);
        lock.HeldLevels -= lock.Kept.Recursion + 1;
        ended = lock.Kept.Take();
    }
    return true;
}

void ReportHolderEnded(const tLockEntrant& entrant)
{
    if (entrant.IsTask)
        ReportErrorFmt(kLockHolderEndedCode, diagnostics::kLockTakenOverByTaskText,
                       FmtArgs().Str(GetTaskName(entrant.Handle)).Int(entrant.Handle));
    else
        ReportErrorFmt(kLockHolderEndedCode, diagnostics::kLockTakenOverByThreadText, FmtArgs());
}

void LeaveMutex(tTaskLock& lock, const tLockEntrant& entrant);

// Path A: every entrant once the lock is in mutex mode.  A task that already holds the lock
// (from the queue, or through a wait thread that keeps the mutex for it) re-enters; any other
// task has a wait thread take the mutex in its turn and keep it.  A mutex that comes abandoned
// counts as entered; so does one that an ended holder left behind, and either is reported once.
bool EnterMutexMode(tTaskLock& lock, const tLockEntrant& entrant, std::int32_t timeout)
{
    const std::uint32_t self = platform::CurrentThreadToken();
    if (entrant.IsTask) {
        platform::LockScope guard(lock.SwitchGuard);
        // A task that owns the queue when the switch came re-enters through the queue, or it
        // would wait for a mutex whose creator waits for the queue to empty.
        if (lock.Queue.OwnedBy(entrant.Handle)) {
            ++lock.Queue.Recursion;
            ++lock.HeldLevels;
            return true;
        }
        if (lock.Kept.KeptFor(entrant.Handle, self)) {
            ++lock.Kept.Recursion;
            ++lock.HeldLevels;
            return true;
        }
    }
    if (lock.Owned.Thread.load(std::memory_order_relaxed) == self) {
        ++lock.Owned.Recursion;
        ++lock.HeldLevels;
        return true;
    }
    platform::Handle mutex = lock.Mutex;
    tMutexHold hold;
    // An independent thread, known as one since it came in, waits once with its time-out: the
    // task-aware wait would poll first and ask the task library again, a round trip to the
    // system more whenever the mutex is busy.
    const std::uint32_t result = entrant.IsTask ? WaitForMutexInTurn(mutex, timeout, hold)
                                                : platform::WaitForAny(1, &mutex, timeout < 0 ? platform::kInfinite : timeout);
    if (result == platform::kWaitTimeout)
        ReportErrorFmt(kLockTimeoutCode, diagnostics::kLockTimeoutByThreadText, FmtArgs());
    if (result != platform::kWaitObject0 && result != platform::kWaitAbandoned0)
        return false;
    const bool holderEnded = ClearEndedHolder(lock) || result == platform::kWaitAbandoned0;
    if (!hold) {
        OwnMutex(lock, self);
    } else {
        platform::LockScope guard(lock.SwitchGuard);
        lock.Kept.Keep(entrant.Handle, self, std::move(hold));
        ++lock.HeldLevels;
    }
    if (holderEnded) {
        try {
            ReportHolderEnded(entrant);
        } catch (...) {
            // The report raised: the caller leaves holding nothing of the lock.
            LeaveMutex(lock, entrant);
            throw;
        }
    }
    return true;
}

// Path B: an independent thread switches the lock to mutex mode and waits until the queue is
// empty.  GoesToMutex when another thread made the switch first.
PathResult EnterAsIndependentThread(tTaskLock& lock, std::int32_t timeout)
{
    {
        platform::LockScope guard(lock.SwitchGuard);
        if (lock.Mutex != nullptr)
            return PathResult::GoesToMutex;
        lock.Mutex = platform::CreateOwnedMutex();
        if (lock.Mutex == nullptr)
            return PathResult::Refused;
        if (lock.Queue.Count == 0) {
            OwnMutex(lock, platform::CurrentThreadToken());
            return PathResult::Entered;
        }
    }
    auto queueEmpty = [&] {
        platform::LockScope guard(lock.SwitchGuard);
        return lock.Queue.Count == 0;
    };
    const std::uint32_t start = platform::TickCount();
    for (;;) {
        platform::Sleep(kPollInterval);
        if (queueEmpty())
            break;
        if (TimeoutElapsed(start, platform::TickCount(), timeout))
            break;
    }
    if (queueEmpty()) {
        OwnMutex(lock, platform::CurrentThreadToken());
        return PathResult::Entered;
    }
    platform::ReleaseMutex(lock.Mutex);
    return PathResult::Refused;
}

// While a task waits in the queue: on every way out without the lock it leaves the queue; if
// the lock reached it at that very moment, it passes the lock on instead of stranding the
// next task.  Runs while an exception unwinds, so nothing may leave it.
class QueuedWait {
public:
    QueuedWait(tTaskLock& lock, std::int32_t task) : Lock(lock), Task(task) {}
    ~QueuedWait()
    {
        if (Outcome != Queued)
            return;
        bool wasOwner = false;
        {
            platform::LockScope guard(Lock.SwitchGuard);
            if (Lock.Queue.Count <= 0)
                return;
            wasOwner = Lock.Queue.OwnedBy(Task);
            RemoveQueuedTask(Lock, Task);
        }
        if (wasOwner) {
            Lock.Queue.Recursion = 0;
            PendingFault dropped;  // an exception is already on its way, or a false answer
            HandOver(Lock, dropped);
        }
    }
    QueuedWait(const QueuedWait&) = delete;
    QueuedWait& operator=(const QueuedWait&) = delete;

    void GotTheLock() { Outcome = Owner; }
    void NoLongerQueued() { Outcome = Dropped; }

private:
    enum State { Queued, Owner, Dropped };
    tTaskLock& Lock;
    std::int32_t Task;
    State Outcome = Queued;
};

// Waits for the hand-over.  A signal that arrives while the task is not entry 1 was meant for
// an earlier wait (a hand-over that came after that wait had timed out): the task waits on for
// the rest of its time.  ok false: the wait ended without the lock (record word 2 is 1 when
// its time ran out).
bool AwaitHandOver(tTaskLock& lock, std::int32_t task, std::int32_t timeout, SignalRec& record)
{
    const std::uint32_t start = platform::TickCount();
    std::int32_t remaining = timeout;
    for (;;) {
        record = SignalRec{};
        const bool ok = TaskWaitSignal(kHandOverSignal, record, remaining);
        if (!ok || record.Word3 != 0)
            return ok;
        {
            platform::LockScope guard(lock.SwitchGuard);
            if (lock.Queue.OwnedBy(task))
                return true;
        }
        if (timeout >= 0) {
            const auto elapsed = static_cast<std::int32_t>(platform::TickCount() - start);
            if (elapsed >= timeout) {
                record.Word2 = 1;
                return false;
            }
            remaining = timeout - elapsed;
        }
    }
}

// Hand-over signals still pending for a task that now owns the lock are stale: left in its
// mailbox, one would end the task's next wait for any printer's lock at once.
void DropStaleHandOvers(std::int32_t task)
{
    const std::int32_t filter[3] = {task, kHandOverSignal, 0};
    TaskLib().RemoveSignals(filter, static_cast<std::int32_t>(sizeof filter));
}

// Path C after the re-entry test: joins the queue and waits, inside the protocol-stack
// bracket that EnterAsTask holds.
PathResult JoinAndWait(tTaskLock& lock, std::int32_t current, std::int32_t timeout, bool first, bool reportTimeout)
{
    std::int32_t owner = 0;
    bool overflow = false;
    {
        platform::LockScope guard(lock.SwitchGuard);
        if (lock.Mutex != nullptr)
            return PathResult::GoesToMutex;
        overflow = lock.Queue.Count >= kTaskLockQueueSize;
        if (!overflow) {
            if (first && lock.Queue.Count > 1) {
                for (std::int32_t n = lock.Queue.Count; n >= 2; --n)
                    lock.Queue.Entry(n + 1) = lock.Queue.Entry(n);
                lock.Queue.Entry(2) = current;
            } else {
                lock.Queue.Entry(lock.Queue.Count + 1) = current;
            }
            ++lock.Queue.Count;
            if (lock.Queue.Count == 1) {
                ++lock.HeldLevels;
                return PathResult::Entered;
            }
        }
        owner = lock.Queue.Entry(1);
    }
    if (overflow) {
        ReportErrorFmt(kLockQueueOverflowCode, diagnostics::kLockQueueOverflowText,
                       FmtArgs().Str(GetTaskName(owner)).Int(owner));
        return PathResult::Refused;
    }

    QueuedWait queued(lock, current);
    if (timeout == 0)
        return PathResult::Refused;
    const std::string currentName = GetTaskName(current);
    const std::string initialOwnerName = GetTaskName(owner);
    ReportErrorFmt(kLockWaitingCode, diagnostics::kLockWaitingText,
                   FmtArgs().Str(initialOwnerName).Int(owner).Str(currentName).Int(current));
    SignalRec record{};
    const bool ok = AwaitHandOver(lock, current, timeout, record);
    if (!ok && reportTimeout) {
        diagnostics::ErrLib().ClearErrorSpecials(kLockTimeoutCode);
        const std::int32_t now = lock.Queue.Entry(1);
        ReportErrorFmt(kLockTimeoutCode, diagnostics::kLockTimeoutByTaskText,
                       FmtArgs().Str(GetTaskName(now)).Int(now).Str(currentName).Int(current).Str(initialOwnerName));
        TaskLib().PrintAllStacks();
    }
    if (!ok && lock.Queue.OwnedBy(current)) {
        // The hand-over came at the last moment; its signal is still in the mailbox.
        DropStaleHandOvers(current);
        queued.GotTheLock();
        ++lock.HeldLevels;
        return PathResult::Entered;
    }
    if (record.Word3 != 0) {
        queued.NoLongerQueued();
        const std::int32_t destroyer = record.Word4;
        ReportErrorFmt(kLockDestroyedCode, diagnostics::kLockDestroyedText,
                       FmtArgs().Str(GetTaskName(destroyer)).Int(destroyer).Str(currentName).Int(current));
        if (timeout == -1)
            diagnostics::RaiseCurrentError();
        return PathResult::Refused;
    }
    if (!ok)
        return PathResult::Refused;
    DropStaleHandOvers(current);
    queued.GotTheLock();
    ++lock.HeldLevels;
    return PathResult::Entered;
}

// The queue half of a task's leave: one level, or the lock passed on.
void LeaveQueue(tTaskLock& lock, std::int32_t current, PendingFault& fault)
{
    bool handOver = false;
    {
        platform::LockScope guard(lock.SwitchGuard);
        if (!lock.Queue.OwnedBy(current))
            return;
        --lock.HeldLevels;
        if (lock.Queue.Recursion > 0) {
            --lock.Queue.Recursion;
        } else {
            RemoveQueuedTask(lock, current);
            handOver = lock.Queue.Count > 0;
        }
    }
    // A re-entry level, a lock nobody waits for, or a task that does not hold the lock passes
    // nothing on.
    if (handOver)
        HandOver(lock, fault);
}

// Path C: a task in queue mode.  GoesToMutex when the lock switched to mutex mode before the
// task could join.
PathResult EnterAsTask(tTaskLock& lock, std::int32_t current, std::int32_t timeout, bool first, bool reportTimeout)
{
    {
        platform::LockScope guard(lock.SwitchGuard);
        if (lock.Queue.OwnedBy(current)) {
            ++lock.Queue.Recursion;
            ++lock.HeldLevels;
            return PathResult::Entered;
        }
        if (lock.Mutex != nullptr)
            return PathResult::GoesToMutex;
    }
    PathResult result = PathResult::Refused;
    try {
        diagnostics::ProtocolStackBracket bracket;
        result = JoinAndWait(lock, current, timeout, first, reportTimeout);
    } catch (...) {
        // Only the bracket's leave can raise once the lock is the task's: the lock goes on to
        // the next task before the exception continues.
        if (result == PathResult::Entered) {
            PendingFault dropped;
            LeaveQueue(lock, current, dropped);
        }
        throw;
    }
    return result;
}

// The mutex half of a leave: one level of a mutex a wait thread keeps for the task, or one
// level of the calling thread's own ownership.
void LeaveMutex(tTaskLock& lock, const tLockEntrant& entrant)
{
    const std::uint32_t self = platform::CurrentThreadToken();
    if (entrant.IsTask) {
        tMutexHold released;
        {
            platform::LockScope guard(lock.SwitchGuard);
            if (lock.Kept.KeptFor(entrant.Handle, self)) {
                --lock.HeldLevels;
                if (lock.Kept.Recursion > 0) {
                    --lock.Kept.Recursion;
                    return;
                }
                released = lock.Kept.Take();
            }
        }
        if (released) {
            released.Release();
            return;
        }
    }
    if (lock.Mutex == nullptr)
        return;
    if (lock.Owned.Thread.load(std::memory_order_relaxed) == self) {
        --lock.HeldLevels;
        if (lock.Owned.Recursion > 0) {
            --lock.Owned.Recursion;
            return;
        }
        lock.Owned.Thread.store(0, std::memory_order_relaxed);
        platform::ReleaseMutex(lock.Mutex);
        return;
    }
    // Any other thread does not hold the mutex: the release fails and changes nothing.
    if (platform::ReleaseMutex(lock.Mutex))
        --lock.HeldLevels;
}

}  // namespace

tTaskLock::tTaskLock() = default;

tTaskLock::~tTaskLock()
{
    Kept.Hold.Release();
    platform::CloseMutex(Mutex);
}

tLockEntrant CurrentEntrant()
{
    tLockEntrant entrant;
    entrant.IsTask = InTrustedThread(entrant.Handle);
    return entrant;
}

bool EnterTaskLock(tTaskLock& lock, std::int32_t timeout, bool first, bool reportTimeout)
{
    return EnterTaskLockAs(lock, CurrentEntrant(), timeout, first, reportTimeout);
}

bool EnterTaskLockAs(tTaskLock& lock, const tLockEntrant& entrant, std::int32_t timeout, bool first,
                     bool reportTimeout)
{
    for (;;) {
        if (lock.Mutex != nullptr)
            return EnterMutexMode(lock, entrant, timeout);
        const PathResult result = entrant.IsTask ? EnterAsTask(lock, entrant.Handle, timeout, first, reportTimeout)
                                                 : EnterAsIndependentThread(lock, timeout);
        if (result != PathResult::GoesToMutex)
            return result == PathResult::Entered;
    }
}

void LeaveTaskLock(tTaskLock& lock)
{
    tLockEntrant entrant;
    PendingFault fault;
    fault.Run([&] { entrant = CurrentEntrant(); });
    if (fault.Raised()) {
        // Who is leaving cannot be told: only a mutex this thread owns is given back.
        LeaveMutex(lock, tLockEntrant{});
        fault.Finish();
        return;
    }
    LeaveTaskLockAs(lock, entrant);
}

void LeaveTaskLockAs(tTaskLock& lock, const tLockEntrant& entrant)
{
    PendingFault fault;
    diagnostics::ErrorStateSnapshot saved;
    fault.Run([&] { diagnostics::SaveErrorState(saved); });
    if (entrant.IsTask)
        LeaveQueue(lock, entrant.Handle, fault);
    LeaveMutex(lock, entrant);
    diagnostics::RestoreErrorState(saved);
    fault.Finish();
}

void RemoveQueuedTask(tTaskLock& lock, std::int32_t task)
{
    if (lock.Queue.Count <= 0)
        return;
    bool found = false;
    for (std::int32_t n = 1; n <= lock.Queue.Count - 1; ++n) {
        if (!found && lock.Queue.Entry(n) == task)
            found = true;
        if (found)
            lock.Queue.Entry(n) = lock.Queue.Entry(n + 1);
    }
    if (found || lock.Queue.Entry(lock.Queue.Count) == task)
        --lock.Queue.Count;
}

std::string GetTaskName(std::int32_t task)
{
    TaskInfo info{};
    if (!TaskLib().ReadTaskInfo(task, info))
        return "Illegal task N " + std::to_string(task);
    if (info.Defined == 0)
        return "Undefined task N " + std::to_string(task);
    // The name field holds 87 characters at most, whatever its length byte says.
    const std::size_t length = info.Name[0] < sizeof info.Name - 1 ? info.Name[0] : sizeof info.Name - 1;
    return std::string(reinterpret_cast<const char*>(info.Name + 1), length);
}

bool TimeoutElapsed(std::uint32_t start, std::uint32_t now, std::int32_t timeout)
{
    if (timeout < 0)
        return false;
    return static_cast<std::int32_t>(now - start) > timeout;
}

TaskLockScope::TaskLockScope(tTaskLock& lock, const tLockOptions& options) : Lock(lock), Entrant(CurrentEntrant())
{
    Held = EnterTaskLockAs(Lock, Entrant, options.Timeout, options.First, options.ReportTimeout);
}

}  // namespace tasks
