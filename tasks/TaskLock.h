// The per-printer lock that serialises calls on one printer.  This is the plain form: a
// recursive operating-system lock; the task-aware queue of the task library takes its place
// with the same operations.
#pragma once

#include <cstdint>
#include <memory>

namespace tasks {

class tTaskLock {
public:
    tTaskLock();
    ~tTaskLock();
    tTaskLock(const tTaskLock&) = delete;
    tTaskLock& operator=(const tTaskLock&) = delete;

    // Enters the lock; timeout in ms (-1 no limit).  True when entered.
    bool EnterTaskLock(std::int32_t timeout, bool first, bool reportTimeout);
    void LeaveTaskLock();

    // How many enters are not yet matched by a leave (for tests and diagnostics).
    int Depth() const;

private:
    struct Impl;
    std::unique_ptr<Impl> State;
};

// Holds the lock for a scope: entered on construction, left on destruction.
class TaskLockScope {
public:
    TaskLockScope(tTaskLock& lock, std::int32_t timeout, bool first, bool reportTimeout) : Lock(lock)
    {
        Lock.EnterTaskLock(timeout, first, reportTimeout);
    }
    ~TaskLockScope() { Lock.LeaveTaskLock(); }
    TaskLockScope(const TaskLockScope&) = delete;
    TaskLockScope& operator=(const TaskLockScope&) = delete;

private:
    tTaskLock& Lock;
};

}  // namespace tasks
