// The task-aware critical section that serialises the calls on one printer.
//
// Tasks of the task library queue in the lock and wait for a hand-over signal (code 7) from the
// leaving owner, so other tasks run meanwhile.  The first independent thread that enters
// switches the lock for good to an operating-system mutex, through which every later entrant
// passes; tasks already queued then still get and leave the lock through the queue.
//
// The queue's fields are touched by one task at a time (the task library runs one task at a
// time and switches only inside its waits); a small operating-system guard, held for a few
// instructions and never across a wait, makes the switch to mutex mode safe against a task
// joining the queue and a second independent thread at the same moment, and lets the
// independent thread read Count while it polls.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "tasks/OsPrimitives.h"

namespace tasks {

constexpr std::int32_t kTaskLockQueueSize = 640;
constexpr std::int32_t kLockQueueOverflowCode = 136;
constexpr std::int32_t kLockTimeoutCode = 137;
constexpr std::int32_t kLockWaitingCode = 2;
constexpr std::int32_t kLockDestroyedCode = 148;

struct tTaskLock {
    tTaskLock();
    ~tTaskLock();  // closes the mutex: it lives as long as the object that holds the lock
    tTaskLock(const tTaskLock&) = delete;
    tTaskLock& operator=(const tTaskLock&) = delete;

    std::int32_t Count = 0;      // tasks in Queue: the owner plus the waiting ones
    std::int32_t Recursion = 0;  // re-entries of the owner not yet left
    std::array<std::int32_t, kTaskLockQueueSize> Queue{};  // Queue[0] is entry 1, the owner
    os::Handle Mutex = nullptr;  // set once by the first independent thread; never cleared

    // Levels entered and not yet left, over both modes (for diagnostics and tests).
    std::atomic<int> HeldLevels{0};

    // Entry n (1-based) of the queue.
    std::int32_t& Entry(std::int32_t n) { return Queue[static_cast<std::size_t>(n - 1)]; }

    os::Guard SwitchGuard;  // see above
};

// Enters the lock.  timeout in ms (-1 no limit, 0 no wait); first puts a waiting task at the
// head of the waiting line; reportTimeout reports a failed queue wait as 137 with all task
// stacks.  True when the caller now holds the lock.  May raise a report of the error library.
bool EnterTaskLock(tTaskLock& lock, std::int32_t timeout, bool first, bool reportTimeout);

// Gives up one level; the last level of a task hands the lock to the next waiting task.  A
// leave by a task that does not hold the lock changes nothing.  Reports nothing and leaves the
// error library's current error as it found it.
void LeaveTaskLock(tTaskLock& lock) noexcept;

// Takes the first occurrence of task out of the queue.
void RemoveQueuedTask(tTaskLock& lock, std::int32_t task);

// The task's name for messages.
std::string GetTaskName(std::int32_t task);

// True when more than timeout ms lie between start and now (32-bit wrap-around); never for a
// negative timeout.
bool TimeoutElapsed(std::uint32_t start, std::uint32_t now, std::int32_t timeout);

// Holds the lock for a scope: entered on construction (the result is not examined), left on
// destruction.
class TaskLockScope {
public:
    TaskLockScope(tTaskLock& lock, std::int32_t timeout, bool first, bool reportTimeout) : Lock(lock)
    {
        EnterTaskLock(Lock, timeout, first, reportTimeout);
    }
    ~TaskLockScope() { LeaveTaskLock(Lock); }
    TaskLockScope(const TaskLockScope&) = delete;
    TaskLockScope& operator=(const TaskLockScope&) = delete;

private:
    tTaskLock& Lock;
};

}  // namespace tasks
