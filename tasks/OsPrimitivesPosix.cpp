// Native half of OsPrimitives.h for tests: owned recursive mutexes with the Windows rules
// (only the owner releases; a wait by the owner succeeds again).  Any other handle stands for
// an object that is never signalled: a wait on it sleeps its time-out and answers 258.
#include "tasks/OsPrimitives.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/Platform.h"

namespace tasks::os {
namespace {

// Models Windows mutexes with an owner and a depth under each mutex's Guard, plus a registry of
// the live ones. A handle is looked up in the registry before it is used as a mutex, so a foreign
// pointer is compared but not followed. Creation starts at depth 1, a successful wait adds a level
// and a release takes one off.
struct NativeMutex {
    std::mutex Guard;
    std::condition_variable Released;
    std::uint32_t Owner = 0;
    int Depth = 0;
};

std::mutex gRegistryGuard;
std::set<NativeMutex*> gMutexes;

NativeMutex* AsMutex(Handle handle)
{
    std::lock_guard<std::mutex> lock(gRegistryGuard);
    auto* mutex = static_cast<NativeMutex*>(handle);
    return gMutexes.count(mutex) != 0 ? mutex : nullptr;
}

}  // namespace

Handle CreateOwnedMutex()
{
    auto* mutex = new NativeMutex;
    mutex->Owner = CurrentThreadId();
    mutex->Depth = 1;
    std::lock_guard<std::mutex> lock(gRegistryGuard);
    gMutexes.insert(mutex);
    return mutex;
}

bool ReleaseMutex(Handle handle)
{
    NativeMutex* mutex = AsMutex(handle);
    if (mutex == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(mutex->Guard);
    if (mutex->Depth == 0 || mutex->Owner != CurrentThreadId())
        return false;
    // After creation and one more wait the depth is 2: the first release leaves 1 and wakes
    // nobody, the second frees the mutex.
    if (--mutex->Depth == 0) {
        mutex->Owner = 0;
        mutex->Released.notify_all();
    }
    return true;
}

void CloseHandle(Handle handle)
{
    std::lock_guard<std::mutex> lock(gRegistryGuard);
    auto* mutex = static_cast<NativeMutex*>(handle);
    // An unregistered handle, or one already closed, erases nothing and so deletes nothing.
    if (gMutexes.erase(mutex) != 0)
        delete mutex;
}

std::uint32_t WaitForAny(std::uint32_t count, const Handle* handles, std::int32_t timeout)
{
    if (count != 1 || handles == nullptr)
        return kWaitFailed;
    NativeMutex* mutex = AsMutex(handles[0]);
    if (mutex == nullptr) {
        // An endless wait on an object that is not signalled would hang the test, so it fails at
        // once.
        if (timeout < 0)
            return kWaitFailed;
        Sleep(static_cast<std::uint32_t>(timeout));
        return kWaitTimeout;
    }
    const std::uint32_t self = CurrentThreadId();
    std::unique_lock<std::mutex> lock(mutex->Guard);
    // Checked under Guard before sleeping and after each wake-up, so a time-out of 0 merely polls.
    auto free = [&] { return mutex->Depth == 0 || mutex->Owner == self; };
    if (timeout < 0)
        mutex->Released.wait(lock, free);
    else if (!mutex->Released.wait_for(lock, std::chrono::milliseconds(timeout), free))
        return kWaitTimeout;
    mutex->Owner = self;
    ++mutex->Depth;
    return kWaitObject0;
}

void Sleep(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::uint32_t TickCount() { return platform::TickCount(); }

std::uint32_t CurrentThreadId() { return platform::CurrentThreadId(); }

}  // namespace tasks::os
