// A task-aware wait for operating-system handles: on a task thread the blocking wait is made
// by a wait thread while the task waits for the task library's signal, so that other tasks run
// meanwhile.  Independent threads and satisfied waits get the plain operating-system wait.
#pragma once

#include <cstdint>
#include <utility>

#include "diagnostics/ErrorCodes.h"
#include "platform/Threads.h"
#include "tasks/WaitThread.h"

namespace tasks {

using diagnostics::kWaitSignalErrorCode;

// Result codes as the operating system's wait for any one of several handles: 0..count-1,
// 128+i abandoned mutex i, 258 time-out, anything else failure.  count is at most 63.
// timeout in ms; any negative value waits without limit.  On Windows, count 0 or above 63, or a
// null handles array: 0xFFFFFFFF (failure) at once with last error ERROR_INVALID_PARAMETER,
// nothing waited for.  When a mutex is what ends the wait, the calling thread owns it afterwards
// (also when the wait was made by a wait thread); a mutex found abandoned by the wait thread is
// answered as a plain index, as the task's own poll then finds it.
std::uint32_t WinWaitForMultipleObjects(std::uint32_t count, const platform::Handle* handles, std::int32_t timeout);

// How a task's turn for a mutex is taken: by its own thread when the mutex is free (else kept
// by a wait thread), or kept by a wait thread even when the mutex is free.
enum class tTurn { OwnIfFree, KeptEvenWhenFree };

class tMutexHold;
std::uint32_t WaitForMutexInTurn(platform::Handle mutex, std::int32_t timeout, tMutexHold& hold,
                                 tTurn turn = tTurn::OwnIfFree);

// A mutex that a wait thread took for a task in the task's turn and keeps for it until the hold
// ends (Release, or the end of the object) or the task's thread ends, so that no other thread
// can take the mutex between the wait thread's acquisition and the task's.  Empty when nothing
// is kept.
class tMutexHold {
public:
    tMutexHold() = default;
    ~tMutexHold() { Release(); }
    tMutexHold(tMutexHold&& other) noexcept = default;
    tMutexHold& operator=(tMutexHold&& other) noexcept
    {
        if (this != &other) {
            Release();
            Keeper = std::move(other.Keeper);
        }
        return *this;
    }
    tMutexHold(const tMutexHold&) = delete;
    tMutexHold& operator=(const tMutexHold&) = delete;

    explicit operator bool() const { return static_cast<bool>(Keeper); }
    // The wait thread gives the mutex back (at once, on its own thread); the hold is empty
    // afterwards.
    void Release() noexcept;

private:
    friend std::uint32_t WaitForMutexInTurn(platform::Handle mutex, std::int32_t timeout, tMutexHold& hold, tTurn turn);
    tWaitThreadPtr Keeper;
};

// WinWaitForMultipleObjects for one mutex and a task that is to hold it: 0 when the caller
// holds it, either because its own thread owns it (hold stays empty; with turn
// KeptEvenWhenFree only on a thread that is no task, with time-out 0, or when no wait thread
// can be had) or because a wait thread took it in the caller's turn and keeps it (hold set; the task gives it back by ending the
// hold, and the wait thread gives it back by itself once the task's thread has ended).  128
// when the caller holds it in either way but it was abandoned: its last owner thread ended
// owning it.  Other results as WinWaitForMultipleObjects (258 time-out, failure); then nothing
// is held.  (Declared above, before tMutexHold.)

// When no printer is open: the spare wait object, if any, goes the ordinary way (its thread
// returns and ends as threads end), so that the unload need not end it forcibly, which would
// lose the thread's stack for good.  The next wait of a task makes a new one.
void ReleaseSpareWaitObject();

// Shut-down: destroys the spare wait object, if any.  Safe inside DllMain(DLL_PROCESS_DETACH)
// with the loader lock held, where a thread cannot finish (tWaitObject::DestroyAtUnload).
void DestroySpareWaitObject();

}  // namespace tasks
