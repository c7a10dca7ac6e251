// The task of the calling thread in a thread-local storage slot of the library's own, so that
// the questions asked on every call of a driver (IsInTrustedThread, GetTaskHandle) need neither
// the scheduler's lock nor a look through the tasks.  Windows code only.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform/ThreadSlotWin32.h"

namespace tasklib32 {

struct Task;

class CallerSlot {
public:
    CallerSlot() noexcept : slot_(TlsAlloc()), ready_(slot_ != TLS_OUT_OF_INDEXES) {}
    ~CallerSlot()
    {
        if (slot_ != TLS_OUT_OF_INDEXES)
            TlsFree(slot_);
    }
    CallerSlot(const CallerSlot&) = delete;
    CallerSlot& operator=(const CallerSlot&) = delete;

    // False when the system had no slot left, or could not keep a thread's value in it: the
    // scheduler then finds the caller's task by its thread identifier, under its lock.  A thread
    // whose value could not be kept turns it off before it runs as a task, so no task ever
    // asks with a wrong value in its slot.
    bool Ready() const noexcept { return ready_.load(std::memory_order_relaxed); }
    // The calling thread's task, null when it is none.  Written only by the thread itself, so
    // read without a lock; to be trusted only when Ready was true, asked before (it does not
    // look again, so that another thread turning Ready off meanwhile changes nothing).
    Task* Get() const noexcept
    {
        return slot_ != TLS_OUT_OF_INDEXES ? static_cast<Task*>(platform::win32::ThreadSlotValue(slot_)) : nullptr;
    }
    // The calling thread becomes task (or, with null, no task any more); its last error kept.
    void Set(Task* task) noexcept
    {
        if (slot_ == TLS_OUT_OF_INDEXES)
            return;
        const DWORD lastError = GetLastError();
        if (!TlsSetValue(slot_, task) && task != nullptr)
            ready_.store(false, std::memory_order_relaxed);
        SetLastError(lastError);
    }

private:
    const DWORD slot_;
    std::atomic<bool> ready_;
};

}  // namespace tasklib32
