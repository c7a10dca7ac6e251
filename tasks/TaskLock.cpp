// The task-aware critical section: mutex mode, the independent thread's switch to it, and the
// task queue with its hand-over.
#include "tasks/TaskLock.h"

#include <memory>

#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ErrorState.h"
#include "tasks/TaskLibrary.h"
#include "tasks/Waits.h"
#include "tasks/WinWait.h"

namespace tasks {
namespace {

using diagnostics::FmtArgs;
using diagnostics::ReportErrorFmt;

constexpr std::uint32_t kPollInterval = 50;
constexpr std::uint32_t kPathGoesToMutex = 0xFFFFFFFFu;

// Signals entry 1 until one can be reached; unreachable tasks are dropped from the queue.
void HandOver(tTaskLock& lock)
{
    const TaskLibraryApi& lib = TaskLib();
    for (;;) {
        std::int32_t next = 0;
        {
            os::GuardScope guard(lock.SwitchGuard);
            if (lock.Count <= 0)
                return;
            next = lock.Entry(1);
        }
        if (FromBool8(lib.SendSignal(next, kHandOverSignal, 0, 0, 0)))
            return;
        os::GuardScope guard(lock.SwitchGuard);
        if (lock.Count > 0 && lock.Entry(1) == next)
            RemoveQueuedTask(lock, next);
    }
}

// Path A: every entrant once the lock is in mutex mode.
bool EnterMutexMode(tTaskLock& lock, std::int32_t timeout)
{
    os::Handle mutex = lock.Mutex;
    const std::uint32_t result = WinWaitForMultipleObjects(1, &mutex, timeout);
    if (result == os::kWaitTimeout)
        ReportErrorFmt(kLockTimeoutCode, "Critical section waiting time-out. Locked by intependent thread.", FmtArgs());
    if (result != os::kWaitObject0)
        return false;
    ++lock.HeldLevels;
    return true;
}

// Path B: an independent thread switches the lock to mutex mode and waits until the queue is
// empty.  Answers kPathGoesToMutex when another thread made the switch first.
std::uint32_t EnterAsIndependentThread(tTaskLock& lock, std::int32_t timeout)
{
    {
        os::GuardScope guard(lock.SwitchGuard);
        if (lock.Mutex != nullptr)
            return kPathGoesToMutex;
        lock.Mutex = os::CreateOwnedMutex();
        if (lock.Mutex == nullptr)
            return 0;
        if (lock.Count == 0) {
            ++lock.HeldLevels;
            return 1;
        }
    }
    auto queueEmpty = [&] {
        os::GuardScope guard(lock.SwitchGuard);
        return lock.Count == 0;
    };
    const std::uint32_t start = os::TickCount();
    for (;;) {
        os::Sleep(kPollInterval);
        if (queueEmpty())
            break;
        if (TimeoutElapsed(start, os::TickCount(), timeout))
            break;
    }
    if (queueEmpty()) {
        ++lock.HeldLevels;
        return 1;
    }
    os::ReleaseMutex(lock.Mutex);
    return 0;
}

// While a task waits in the queue: on every way out without the lock it leaves the queue; if
// the lock reached it at that very moment, it passes the lock on instead of stranding the
// next task.
class QueuedWait {
public:
    QueuedWait(tTaskLock& lock, std::int32_t task) : Lock(lock), Task(task) {}
    ~QueuedWait()
    {
        if (Outcome != Queued)
            return;
        bool wasOwner = false;
        {
            os::GuardScope guard(Lock.SwitchGuard);
            if (Lock.Count <= 0)
                return;
            wasOwner = Lock.Entry(1) == Task;
            RemoveQueuedTask(Lock, Task);
        }
        if (wasOwner) {
            Lock.Recursion = 0;
            HandOver(Lock);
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

// Path C: a task in queue mode.  Answers kPathGoesToMutex when the lock switched to mutex mode
// before the task could join.
std::uint32_t EnterAsTask(tTaskLock& lock, std::int32_t timeout, bool first, bool reportTimeout)
{
    const TaskLibraryApi& lib = TaskLib();
    const std::int32_t current = lib.GetTaskHandle();
    {
        os::GuardScope guard(lock.SwitchGuard);
        if (lock.Count > 0 && lock.Entry(1) == current) {
            ++lock.Recursion;
            ++lock.HeldLevels;
            return 1;
        }
        if (lock.Mutex != nullptr)
            return kPathGoesToMutex;
    }

    diagnostics::ProtocolStackBracket bracket;
    std::int32_t owner = 0;
    bool overflow = false;
    {
        os::GuardScope guard(lock.SwitchGuard);
        if (lock.Mutex != nullptr)
            return kPathGoesToMutex;
        overflow = lock.Count >= kTaskLockQueueSize;
        if (!overflow) {
            if (first && lock.Count > 1) {
                for (std::int32_t n = lock.Count; n >= 2; --n)
                    lock.Entry(n + 1) = lock.Entry(n);
                lock.Entry(2) = current;
            } else {
                lock.Entry(lock.Count + 1) = current;
            }
            ++lock.Count;
            if (lock.Count == 1) {
                ++lock.HeldLevels;
                return 1;
            }
        }
        owner = lock.Entry(1);
    }
    if (overflow) {
        ReportErrorFmt(kLockQueueOverflowCode, "Critical section queue overflow. Current task \"%s\"(%d)",
                       FmtArgs().Str(GetTaskName(owner)).Int(owner));
        return 0;
    }

    QueuedWait queued(lock, current);
    if (timeout == 0)
        return 0;
    const std::string currentName = GetTaskName(current);
    const std::string initialOwnerName = GetTaskName(owner);
    ReportErrorFmt(kLockWaitingCode, "Critical section waiting. Locked by task \"%s\"(%d). Waiting task \"%s\"(%d)",
                   FmtArgs().Str(initialOwnerName).Int(owner).Str(currentName).Int(current));
    SignalRec record{};
    bool ok = TaskWaitSignal(kHandOverSignal, record, timeout);
    if (!ok && reportTimeout) {
        diagnostics::ErrLib().ClearErrorSpecials(kLockTimeoutCode);
        const std::int32_t now = lock.Entry(1);
        ReportErrorFmt(kLockTimeoutCode,
                       "Critical section waiting time-out. Locked by task \"%s\"(%d). Waiting task \"%s\"(%d), "
                       "initially locked by %s, task stack printed",
                       FmtArgs().Str(GetTaskName(now)).Int(now).Str(currentName).Int(current).Str(initialOwnerName));
        lib.PrintAllStacks();
    }
    if (!ok && lock.Count > 0 && lock.Entry(1) == current) {
        queued.GotTheLock();
        ++lock.HeldLevels;
        return 1;
    }
    if (record.Word3 != 0) {
        queued.NoLongerQueued();
        const std::int32_t destroyer = record.Word4;
        ReportErrorFmt(kLockDestroyedCode, "Critical section destroied by task \"%s\"(%d). Waiting task \"%s\"(%d)",
                       FmtArgs().Str(GetTaskName(destroyer)).Int(destroyer).Str(currentName).Int(current));
        if (timeout == -1)
            diagnostics::RaiseCurrentError();
        return 0;
    }
    if (!ok)
        return 0;
    queued.GotTheLock();
    ++lock.HeldLevels;
    return 1;
}

}  // namespace

tTaskLock::tTaskLock() = default;

tTaskLock::~tTaskLock() { os::CloseHandle(Mutex); }

bool EnterTaskLock(tTaskLock& lock, std::int32_t timeout, bool first, bool reportTimeout)
{
    for (;;) {
        if (lock.Mutex != nullptr) {
            // A task that owns the queue when the switch came re-enters through the queue, or it
            // would wait for a mutex whose creator waits for the queue to empty.
            if (InTrustedThread()) {
                const std::int32_t current = TaskLib().GetTaskHandle();
                os::GuardScope guard(lock.SwitchGuard);
                if (lock.Count > 0 && lock.Entry(1) == current) {
                    ++lock.Recursion;
                    ++lock.HeldLevels;
                    return true;
                }
            }
            return EnterMutexMode(lock, timeout);
        }
        const std::uint32_t result = InTrustedThread() ? EnterAsTask(lock, timeout, first, reportTimeout)
                                                       : EnterAsIndependentThread(lock, timeout);
        if (result != kPathGoesToMutex)
            return result == 1;
    }
}

void LeaveTaskLock(tTaskLock& lock) noexcept
{
    std::unique_ptr<diagnostics::ErrorStateSnapshot> saved;
    try {
        saved = diagnostics::SaveErrorState();
    } catch (...) {
    }
    try {
        if (InTrustedThread()) {
            const std::int32_t current = TaskLib().GetTaskHandle();
            bool handOver = false;
            {
                os::GuardScope guard(lock.SwitchGuard);
                if (lock.Count > 0 && lock.Entry(1) == current) {
                    --lock.HeldLevels;
                    if (lock.Recursion > 0) {
                        --lock.Recursion;
                    } else {
                        RemoveQueuedTask(lock, current);
                        handOver = true;
                    }
                }
            }
            // A re-entry level, or a task that does not hold the lock, passes nothing on.
            if (handOver)
                HandOver(lock);
        }
    } catch (...) {
        // A leave runs in clean-up code; nothing may escape it.
    }
    if (lock.Mutex != nullptr && os::ReleaseMutex(lock.Mutex))
        --lock.HeldLevels;
    if (saved)
        diagnostics::RestoreErrorState(std::move(saved));
}

void RemoveQueuedTask(tTaskLock& lock, std::int32_t task)
{
    if (lock.Count <= 0)
        return;
    bool found = false;
    for (std::int32_t n = 1; n <= lock.Count - 1; ++n) {
        if (!found && lock.Entry(n) == task)
            found = true;
        if (found)
            lock.Entry(n) = lock.Entry(n + 1);
    }
    if (found || lock.Entry(lock.Count) == task)
        --lock.Count;
}

std::string GetTaskName(std::int32_t task)
{
    const TaskInfo* info = TaskLib().GetTaskInfo(task);
    if (info == nullptr)
        return "Illegal task N " + std::to_string(task);
    if (info->Defined == 0)
        return "Undefined task N " + std::to_string(task);
    // The name field holds 87 characters at most, whatever its length byte says.
    const std::size_t length = info->Name[0] < sizeof info->Name - 1 ? info->Name[0] : sizeof info->Name - 1;
    return std::string(reinterpret_cast<const char*>(info->Name + 1), length);
}

bool TimeoutElapsed(std::uint32_t start, std::uint32_t now, std::int32_t timeout)
{
    if (timeout < 0)
        return false;
    return static_cast<std::int32_t>(now - start) > timeout;
}

}  // namespace tasks
