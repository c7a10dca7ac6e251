// The wait object behind the task-aware handle wait: a wait thread of its own that makes the
// blocking operating-system wait for a task and tells the task the outcome by a signal of the
// task library, so that the task itself waits inside the library and other tasks run meanwhile.
//
// One object serves one wait at a time and is reused for the next: StartWait hands the thread
// the handles, CancelWait withdraws a wait the task no longer listens to.  Every wait carries a
// sequence number, sent back with its signal, so that the task can tell the answer to its
// current wait from a late answer to an earlier one.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Lock.h"
#include "platform/Threads.h"
#include "platform/Win32Objects.h"
#include "tasks/WaitThread.h"

namespace tasks {

using tHandleArray = std::vector<HANDLE>;

static_assert(kMaxWaitHandles == MAXIMUM_WAIT_OBJECTS - 1, "the cancel event takes the last slot");

// The system's wait thread behind the task-aware wait, owned through tWaitObjectPtr, which
// ends it with tWaitObject::Destroy.
struct tWaitObject;
struct tWaitObjectEnd {
    void operator()(tWaitObject* object) const noexcept;
};
using tWaitObjectPtr = std::unique_ptr<tWaitObject, tWaitObjectEnd>;

struct tWaitObject final : tWaitThread {
    // A new object with its events and a started wait thread; null when the system refuses
    // an event or the thread (nothing is left behind then).
    static tWaitObjectPtr Create();

    // Ends the wait thread (forcibly once it has not ended within kWaitThreadEndLimit ms),
    // closes the handles and frees the object.  A null object does nothing.  The end of every
    // tWaitObjectPtr.
    static void Destroy(tWaitObject* object) noexcept;

    // Destroy for the library's unload, where the loader lock is held and no thread can
    // finish: the thread is parked at a point where it holds nothing and then ended forcibly,
    // without the wait for its end that could never succeed (WaitObject.cpp explains).
    static void DestroyAtUnload(tWaitObjectPtr object) noexcept;

    // Run by the task: hands the thread a wait for count handles with timeout ms (-1 no
    // limit), answered by signal kWaitDoneSignal to the calling task: data1 0 when WaitResult
    // is the result, non-zero when the thread took and gave back a mutex; data2 the wait's
    // Sequence.  False, and nothing handed over, for a count outside 1..kMaxWaitHandles or
    // null handles.
    //
    // keepMutex: the wait is for one mutex that the thread, once it has it, keeps for the task
    // instead of giving it back: it answers data kKeptForTask and holds the mutex until the
    // wait is cancelled or the calling thread (the task's) has ended, then releases it, notes
    // the wait's number in KeptReleasedNumber and sets KeptReleased.  A task whose thread ends
    // while it holds the mutex so costs nobody the mutex.  (The thread is watched through a
    // duplicate of its handle, made here; should the system refuse one, the mutex is kept until
    // the wait is cancelled, as before.)
    bool StartWait(std::uint32_t count, const platform::Handle* handles, std::int32_t timeout,
                   bool keepMutex = false) override;

    // The task listens no more: no signal is sent for the current wait, which ends at once.
    void CancelWait() override;

    std::uint32_t CurrentNumber() const override { return Sequence; }
    std::uint32_t Result() const override { return WaitResult.load(); }

    // For a kept mutex: true once the thread has given back the mutex of the wait handed over
    // last (the wait was cancelled, or the task's thread ended).
    bool KeptMutexGivenBack() override;
    // Waits up to limit ms until KeptMutexGivenBack.
    bool AwaitKeptMutexGivenBack(std::uint32_t limit) override;

    void End() noexcept override { Destroy(this); }
    void EndAtUnload() noexcept override { DestroyAtUnload(tWaitObjectPtr(this)); }

    tHandleArray Handles;                    // the caller's handles followed by CancelEvent
    std::int32_t Timeout = 0;                // ms, -1 no limit
    std::atomic<std::int32_t> Task{-1};      // task to signal; -1: cancelled
    platform::win32::KernelHandle Thread;                      // the wait thread
    std::atomic<std::uint32_t> WaitResult{platform::kWaitTimeout};
    std::uint32_t HandleCount = 0;           // caller's count + 1
    platform::win32::KernelHandle StartEvent;                  // auto-reset: a wait is handed over
    platform::win32::KernelHandle CancelEvent;                 // manual-reset, last entry of Handles
    std::atomic<std::uint8_t> Terminated{0};
    std::uint32_t Sequence = 0;              // number of the wait handed over last
    bool KeepMutex = false;                  // the wait's mutex is kept for the task
    // A keepMutex wait: the task's thread, watched while the mutex is kept; the wait thread
    // takes it over (and closes it) with the wait's parameters.
    platform::win32::KernelHandle TaskThread;
    platform::win32::KernelHandle KeptReleased;                // auto-reset: a kept mutex was given back
    std::atomic<std::uint32_t> KeptReleasedNumber{0};         // the wait whose kept mutex went back last
    std::atomic<bool> KeptReleasedAny{false};                  // KeptReleasedNumber is set

    // Guards the parameters of the wait (Handles, HandleCount, Timeout, Sequence, KeepMutex,
    // TaskThread), its withdrawal (Task -1 with CancelEvent set) and the clearing of
    // CancelEvent between StartWait, CancelWait and the thread, which copies the parameters as
    // it starts a wait.
    // Never held across a wait or a call of another library.
    platform::Lock Parameters;
    // Set by the thread once it is parked for the unload (DestroyAtUnload).
    platform::win32::KernelHandle ParkedEvent;
    std::atomic<bool> ParkAtEnd{false};

private:
    tWaitObject() = default;
};

// The number the next StartWait gives its wait: starts at 0, counts up and wraps.
extern std::atomic<std::uint32_t> WaitSequence;

}  // namespace tasks
