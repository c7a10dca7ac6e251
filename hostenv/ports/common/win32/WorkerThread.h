// A thread of the port driver.  Windows code only.
//
// The thread holds a reference on this DLL while it runs and drops it as it exits
// (FreeLibraryAndExitThread), so the DLL cannot be unloaded under it.  Join waits for a
// "finished" event that the thread sets as its last act in this DLL's code, not for the thread
// handle: a Close made while the loader lock is held (a host that closes ports from its own
// DLL's unload) then still returns, since the thread's exit, which needs that lock, is not
// waited for.  Join also ends when the thread has ended without setting the event: a thread
// that the host's callback ended (ExitThread inside it) leaves its DLL reference and its
// body's objects behind, but not a Close that waits for ever.
#pragma once

#include <windows.h>

#include <functional>

#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/Win32Objects.h"

namespace portdriver::win32 {

// The stack a port driver's thread reserves (STACK_SIZE_PARAM_IS_A_RESERVATION): the readers
// call the host's input callback on it, so it leaves the host room; the process default
// (1 MiB reserved, and under Wine much of it committed) cost several MiB per open port.
constexpr DWORD kPortThreadStack = 256 * 1024;

class WorkerThread {
public:
    WorkerThread() noexcept = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs body on a new thread; false when no thread could be had (body is then dropped).
    // What body holds (a reference on its port) is released only after the finished event.
    bool Start(std::function<void()> body);
    // Waits until the body has returned; at once when never started or when called on the
    // thread itself (a Close from inside the thread's own callback).
    void Join() const noexcept;
    bool IsCurrent() const noexcept { return started_ && GetCurrentThreadId() == id_; }
    // At process exit: true when the thread has ended (or never started), waiting at most ms.
    // Windows ends every other thread before it tells the DLLs of the exit; the wait is for a
    // system that ends them while the DLLs are already being told (Wine).  Never a wait for a
    // thread to leave by itself, so it cannot deadlock on the loader lock.
    bool EndedWithin(DWORD ms) const noexcept
    {
        return !started_ || WaitForSingleObject(thread_.Get(), ms) == WAIT_OBJECT_0;
    }

    // Whether this thread holds the critical section (read from the section's owner).
    bool Owns(CriticalSection& section) const noexcept
    {
        return started_ && reinterpret_cast<ULONG_PTR>(section.Native()->OwningThread) == id_;
    }

private:
    Event finished_{Event::Kind::Manual};
    KernelHandle thread_;
    DWORD id_ = 0;
    bool started_ = false;
};

}  // namespace portdriver::win32
