// The wait thread as the task-aware wait sees it: a thread that makes one blocking wait for a
// task at a time and answers it by the task library's signal kWaitDoneSignal (data1 0: the
// thread's result stands; kKeptForTask: the thread keeps the mutex for the task; any other: it
// took and gave back a mutex, the task polls itself; data2 the wait's number).  WinWait.cpp
// makes every decision of the wait over this; WaitObject.cpp is the system's thread behind it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Threads.h"

namespace tasks {

// The most caller handles one wait takes: the system's limit (64) less the cancel event.
constexpr std::uint32_t kMaxWaitHandles = 63;

// How long ending a wait thread, or giving back a kept mutex, may take (ms) before the thread
// is ended forcibly or the mutex counts as lost.
constexpr std::uint32_t kWaitThreadEndLimit = 2000;

// The answer data of a wait whose mutex the thread keeps for the task.
constexpr std::int32_t kKeptForTask = 2;

class tWaitThread {
public:
    // Hands the thread a wait for count handles with timeout ms (-1 no limit), to be answered
    // to the calling task; answers to earlier waits still queued are dropped.  keepMutex: the
    // wait is for one mutex that the thread keeps for the task once it has it, until the wait
    // is cancelled or the task's thread has ended.  False, nothing handed over, for a count
    // outside 1..kMaxWaitHandles or null handles.
    virtual bool StartWait(std::uint32_t count, const platform::Handle* handles, std::int32_t timeout,
                           bool keepMutex = false) = 0;
    // The task listens no more: no signal is sent for the current wait, which ends at once.
    virtual void CancelWait() = 0;
    // The number of the wait handed over last, as its answer carries it.
    virtual std::uint32_t CurrentNumber() const = 0;
    // The thread's result of its last wait (the operating system's wait result).
    virtual std::uint32_t Result() const = 0;
    // For a kept mutex: true once the thread has given back the mutex of the wait handed over
    // last; AwaitKeptMutexGivenBack waits up to limit ms for it.
    virtual bool KeptMutexGivenBack() = 0;
    virtual bool AwaitKeptMutexGivenBack(std::uint32_t limit) = 0;
    // Ends the thread and frees the object: the ordinary way, and the way of the library's
    // unload (inside DllMain with the loader lock held).
    virtual void End() noexcept = 0;
    virtual void EndAtUnload() noexcept = 0;

protected:
    tWaitThread() = default;
    ~tWaitThread() = default;
    tWaitThread(const tWaitThread&) = default;
    tWaitThread& operator=(const tWaitThread&) = default;
};

// What a wait thread does with the outcome of a wait handed to it (result of the system's wait
// for callerCount handles and the cancel event after them).
struct tWaitAnswer {
    enum class Step {
        None,               // the wait was cancelled: no answer
        KeepForTask,        // a keepMutex wait got its mutex: keep it, answer kKeptForTask
        GiveBack,           // it took handle Index: release it, answer 1 (0 if no mutex)
        GiveBackAbandoned,  // it took mutex Index abandoned: release it, answer -1
        Answer,             // answer 0: the result stands as it is
    };
    Step Do;
    std::uint32_t Index;
};
// A mutex the thread took is given back at once, so that the task's own thread can take it
// (the task polls once more when the answer is not 0); only a keepMutex wait keeps it.
constexpr tWaitAnswer AnswerFor(std::uint32_t result, std::uint32_t callerCount, bool keepMutex)
{
    using Step = tWaitAnswer::Step;
    if (result == callerCount)
        return {Step::None, 0};
    if (keepMutex && (result == platform::kWaitObject0 || result == platform::kWaitAbandoned0))
        return {Step::KeepForTask, 0};
    if (result >= platform::kWaitAbandoned0 && result < platform::kWaitAbandoned0 + callerCount)
        return {Step::GiveBackAbandoned, result - platform::kWaitAbandoned0};
    if (result < callerCount)
        return {Step::GiveBack, result};
    return {Step::Answer, 0};
}

// Which handed-over wait a wait thread takes up when it is woken: a start signal can outlive
// the wait it was set for (the task withdrew it, or the thread served it already before the
// signal was consumed), so the thread takes up a wait only when it is not withdrawn and is
// not the one it served last.
class tServedWaits {
public:
    // True, and number noted as served, when the wait is to be taken up.
    bool TakeUp(bool withdrawn, std::uint32_t number)
    {
        if (withdrawn || (ServedAny && number == LastServed))
            return false;
        ServedAny = true;
        LastServed = number;
        return true;
    }

private:
    bool ServedAny = false;
    std::uint32_t LastServed = 0;
};

struct tWaitThreadEnd {
    void operator()(tWaitThread* thread) const noexcept
    {
        if (thread != nullptr)
            thread->End();
    }
};
using tWaitThreadPtr = std::unique_ptr<tWaitThread, tWaitThreadEnd>;

// A new wait thread of the system; null when the system refuses one, and always null where the
// platform has none (native builds): the task then blocks in the plain wait.
tWaitThreadPtr MakeSystemWaitThread();

// Makes the wait threads of the task-aware wait from now on (null: back to
// MakeSystemWaitThread).  For tests.
using tWaitThreadMaker = tWaitThreadPtr (*)();
void SetWaitThreadMaker(tWaitThreadMaker maker);

}  // namespace tasks
