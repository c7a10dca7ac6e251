// Native half of Threads.h for tests, with the calling thread's identifier of Platform.h (which
// a test may pretend): owned recursive mutexes with the Windows rules (only the owner releases;
// a wait by the owner succeeds again; a mutex whose owner thread ends is abandoned, and the
// next wait takes it with the abandoned result).  Ownership goes by the
// thread, not by its identifier, as on Windows.  Any other handle stands for an object that is
// never signalled: a wait on it sleeps its time-out and answers 258.
#include "platform/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/Platform.h"

namespace platform {
namespace {

struct NativeMutex {
    std::mutex Guard;
    std::condition_variable Released;
    std::uint32_t Owner = 0;  // the owner's thread token
    int Depth = 0;
    bool Abandoned = false;   // its owner ended owning it; the next wait is told
};

std::mutex gRegistryGuard;
std::set<NativeMutex*> gMutexes;
std::atomic<std::uint32_t> gNextToken{1};

NativeMutex* AsMutex(Handle handle)
{
    std::lock_guard<std::mutex> lock(gRegistryGuard);
    auto* mutex = static_cast<NativeMutex*>(handle);
    return gMutexes.count(mutex) != 0 ? mutex : nullptr;
}

// Every mutex the ending thread still owns is abandoned, as the system does it.
void AbandonMutexesOf(std::uint32_t token)
{
    std::lock_guard<std::mutex> registry(gRegistryGuard);
    for (NativeMutex* mutex : gMutexes) {
        std::lock_guard<std::mutex> lock(mutex->Guard);
        if (mutex->Depth > 0 && mutex->Owner == token) {
            mutex->Owner = 0;
            mutex->Depth = 0;
            mutex->Abandoned = true;
            mutex->Released.notify_all();
        }
    }
}

// The calling thread's token and pretended identifier; its end abandons its mutexes.
struct ThreadLife {
    std::uint32_t Token = gNextToken.fetch_add(1);
    std::uint32_t PretendedId = 0;
    ThreadLife() = default;
    ~ThreadLife() { AbandonMutexesOf(Token); }
    ThreadLife(const ThreadLife&) = delete;
    ThreadLife& operator=(const ThreadLife&) = delete;
};

ThreadLife& Life()
{
    thread_local ThreadLife life;
    return life;
}

}  // namespace

Handle CreateOwnedMutex()
{
    auto* mutex = new NativeMutex;
    mutex->Owner = CurrentThreadToken();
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
    const std::uint32_t self = CurrentThreadToken();
    std::lock_guard<std::mutex> lock(mutex->Guard);
    if (mutex->Depth == 0 || mutex->Owner != self)
        return false;
    if (--mutex->Depth == 0) {
        mutex->Owner = 0;
        mutex->Released.notify_all();
    }
    return true;
}

void CloseMutex(Handle handle)
{
    std::lock_guard<std::mutex> lock(gRegistryGuard);
    auto* mutex = static_cast<NativeMutex*>(handle);
    if (gMutexes.erase(mutex) != 0)
        delete mutex;
}

std::uint32_t WaitForAny(std::uint32_t count, const Handle* handles, std::int32_t timeout)
{
    if (count != 1 || handles == nullptr)
        return kWaitFailed;
    NativeMutex* mutex = AsMutex(handles[0]);
    if (mutex == nullptr) {
        if (timeout < 0)
            return kWaitFailed;
        Sleep(static_cast<std::uint32_t>(timeout));
        return kWaitTimeout;
    }
    const std::uint32_t self = CurrentThreadToken();
    std::unique_lock<std::mutex> lock(mutex->Guard);
    auto free = [&] { return mutex->Depth == 0 || mutex->Owner == self; };
    if (timeout < 0)
        mutex->Released.wait(lock, free);
    else if (!mutex->Released.wait_for(lock, std::chrono::milliseconds(timeout), free))
        return kWaitTimeout;
    mutex->Owner = self;
    ++mutex->Depth;
    const bool abandoned = mutex->Abandoned;
    mutex->Abandoned = false;
    return abandoned ? kWaitAbandoned0 : kWaitObject0;
}

std::uint32_t CurrentThreadId()
{
    const std::uint32_t pretended = Life().PretendedId;
    if (pretended != 0)
        return pretended;
    // Small numbers in the order threads first ask, which reads better in a log than a hash.
    static std::atomic<std::uint32_t> next{1};
    thread_local const std::uint32_t id = next.fetch_add(1);
    return id;
}

std::uint32_t CurrentThreadToken() { return Life().Token; }

ThreadMark CurrentThreadMark() { return ThreadMark{CurrentThreadToken(), CurrentThreadId(), 0}; }

bool ThreadHasEnded(const ThreadMark&) { return false; }

void PretendThreadId(std::uint32_t id) { Life().PretendedId = id; }

}  // namespace platform
