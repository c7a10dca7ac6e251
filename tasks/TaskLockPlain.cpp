// The plain per-printer lock on both platforms.
#include "tasks/TaskLock.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <mutex>
#endif

namespace tasks {

// Serialises callers through a re-entrant platform lock, so a thread that holds it can enter again
// and must leave once per successful enter; Depth counts the levels entered and not yet left.
struct tTaskLock::Impl {
#ifdef _WIN32
    Impl() { InitializeCriticalSection(&Section); }
    ~Impl() { DeleteCriticalSection(&Section); }
    void Lock() { EnterCriticalSection(&Section); }
    bool TryLock() { return TryEnterCriticalSection(&Section) != 0; }
    void Unlock() { LeaveCriticalSection(&Section); }
    CRITICAL_SECTION Section;
#else
    void Lock() { Mutex.lock(); }
    bool TryLock() { return Mutex.try_lock(); }
    void Unlock() { Mutex.unlock(); }
    std::recursive_mutex Mutex;
#endif
    std::atomic<int> Depth{0};
};

tTaskLock::tTaskLock() : State(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because the owning pointer needs the full type to delete
// it.
tTaskLock::~tTaskLock() = default;

bool tTaskLock::EnterTaskLock(std::int32_t timeout, bool, bool)
{
    // Only 0 avoids blocking; 250 waits just as long as -1.
    if (timeout == 0) {
        if (!State->TryLock())
            return false;
    } else {
        State->Lock();
    }
    ++State->Depth;
    return true;
}

void tTaskLock::LeaveTaskLock()
{
    if (State->Depth.load() <= 0)
        return;
    // Lowered while the lock is still held; after the unlock, a new owner's increment could
    // briefly show 2 for one level.
    --State->Depth;
    State->Unlock();
}

int tTaskLock::Depth() const { return State->Depth.load(); }

}  // namespace tasks
