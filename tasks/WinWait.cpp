// The task-aware wait for operating-system handles, and every decision it makes, over the
// platform's waits and a wait thread (WaitThread.h).  A wait that is not satisfied at once and
// has to block on a task thread goes to a wait thread, which makes the blocking wait while the
// task waits for the thread's signal inside the task library.  One thread is kept between
// waits as the spare, so that a task waiting again and again reuses one thread.
#include "tasks/WinWait.h"

#include <atomic>
#include <utility>

#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"
#include "platform/Platform.h"
#include "tasks/TaskLibrary.h"
#include "tasks/Waits.h"

namespace tasks {
namespace {

// Only task threads take and give back objects, and only one task runs at a time; the
// exchange keeps the spare consistent even for threads the library wrongly calls trusted.
std::atomic<tWaitThread*> SpareWaitObject{nullptr};

std::atomic<tWaitThreadMaker> WaitThreadMaker{nullptr};

// The system's answer to a call with bad parameters (ERROR_INVALID_PARAMETER).
constexpr std::uint32_t kInvalidParameter = 87;

constexpr const char* kWaitSignalErrorText = "Error waiting signal in WinWaitForMultipleObjects";

std::uint32_t PollHandles(std::uint32_t count, const platform::Handle* handles)
{
    return platform::WaitForAny(count, handles, 0);
}

std::uint32_t PlainWait(std::uint32_t count, const platform::Handle* handles, std::int32_t timeout)
{
    return platform::WaitForAny(count, handles, timeout);
}

// The spare object, or a new one; null when the system refuses one.
tWaitThreadPtr TakeWaitObject()
{
    tWaitThreadPtr spare(SpareWaitObject.exchange(nullptr));
    if (spare)
        return spare;
    const tWaitThreadMaker maker = WaitThreadMaker.load();
    return maker != nullptr ? maker() : MakeSystemWaitThread();
}

// A cancelled object becomes the spare, or is destroyed when there already is one.
void GiveBackWaitObject(tWaitThreadPtr object)
{
    tWaitThread* none = nullptr;
    if (SpareWaitObject.compare_exchange_strong(none, object.get()))
        object.release();
}

// Gives the object back when the wait ends, also when an exception passes: the wait is
// cancelled, then the object is given back.  Kept: the object stays with a mutex hold.
class WaitObjectReturn {
public:
    explicit WaitObjectReturn(tWaitThreadPtr object) : Object(std::move(object)) {}
    ~WaitObjectReturn()
    {
        if (!Object)
            return;
        Object->CancelWait();
        GiveBackWaitObject(std::move(Object));
    }
    WaitObjectReturn(const WaitObjectReturn&) = delete;
    WaitObjectReturn& operator=(const WaitObjectReturn&) = delete;

    tWaitThread& Get() const { return *Object; }
    tWaitThreadPtr Keep() { return std::move(Object); }

private:
    tWaitThreadPtr Object;
};

// Waits for the answer to the object's current wait; stale answers to earlier waits are
// skipped.  False when the signal wait ended without one (its time-out, or a failure, which is
// reported).
bool AwaitAnswer(const tWaitThread& object, std::int32_t timeout, SignalRec& record)
{
    for (;;) {
        record.Word2 = 0;
        const bool ok = TaskWaitSignal(kWaitDoneSignal, record, timeout);
        if (!ok && record.Word2 != 1)
            diagnostics::ReportError(kWaitSignalErrorCode, kWaitSignalErrorText);
        if (!ok || record.Word4 == static_cast<std::int32_t>(object.CurrentNumber()))
            return ok;
    }
}

// The passes of one wait through the object.  An answer with data 0 is the result itself; any
// other means the thread took and gave back a mutex, so the task polls once more to take it
// itself, and waits again, with the full time-out, if something else was quicker.
std::uint32_t WaitThroughObject(tWaitThread& object, std::uint32_t count, const platform::Handle* handles,
                                std::int32_t timeout)
{
    for (;;) {
        if (!object.StartWait(count, handles, timeout))
            return platform::kWaitFailed;
        SignalRec record{};
        if (!AwaitAnswer(object, timeout, record))
            return platform::kWaitTimeout;
        if (record.Word3 == 0)
            return object.Result();
        const std::uint32_t polled = PollHandles(count, handles);
        if (polled != platform::kWaitTimeout)
            return polled;
    }
}

// A call with bad parameters: failure at once, with the system's last error for it.
std::uint32_t RefuseParameters()
{
    platform::SetLastSystemError(kInvalidParameter);
    return platform::kWaitFailed;
}

// The steps of both waits before a wait thread is asked: a negative time-out means no limit;
// the handles are polled; a satisfied poll, a wait of time-out 0, a caller that is no task and
// a task without a thread to be had are answered here (the last two block in the plain wait,
// whose result is still right).  Otherwise the thread the wait goes to.
struct BeforeThread {
    std::uint32_t Result;
    tWaitThreadPtr Thread;
};
BeforeThread AnswerWithoutThread(std::uint32_t count, const platform::Handle* handles, std::int32_t& timeout,
                                 bool poll = true)
{
    if (timeout < 0)
        timeout = platform::kInfinite;
    if (poll || timeout == 0) {
        const std::uint32_t polled = PollHandles(count, handles);
        if (timeout == 0 || polled != platform::kWaitTimeout)
            return {polled, nullptr};
    }
    if (!InTrustedThread())
        return {PlainWait(count, handles, timeout), nullptr};
    tWaitThreadPtr thread = TakeWaitObject();
    if (!thread)
        return {PlainWait(count, handles, timeout), nullptr};
    return {platform::kWaitFailed, std::move(thread)};
}

}  // namespace

// WinWaitForMultipleObjects: waits for any one of count handles; on a task thread other tasks
// run meanwhile.
std::uint32_t WinWaitForMultipleObjects(std::uint32_t count, const platform::Handle* handles, std::int32_t timeout)
{
    if (count == 0 || count > kMaxWaitHandles || handles == nullptr)
        return RefuseParameters();
    BeforeThread before = AnswerWithoutThread(count, handles, timeout);
    if (!before.Thread)
        return before.Result;

    WaitObjectReturn giveBack(std::move(before.Thread));
    diagnostics::ProtocolStackBracket bracket;
    return WaitThroughObject(giveBack.Get(), count, handles, timeout);
}

// WaitForMutexInTurn: the task's wait for a mutex that a wait thread keeps for it once taken.
std::uint32_t WaitForMutexInTurn(platform::Handle mutex, std::int32_t timeout, tMutexHold& hold, tTurn turn)
{
    hold.Release();
    if (mutex == nullptr)
        return RefuseParameters();
    BeforeThread before = AnswerWithoutThread(1, &mutex, timeout, turn == tTurn::OwnIfFree);
    if (!before.Thread)
        return before.Result;

    WaitObjectReturn giveBack(std::move(before.Thread));
    tWaitThread& object = giveBack.Get();
    tMutexHold kept;
    bool abandoned = false;
    {
        diagnostics::ProtocolStackBracket bracket;
        if (!object.StartWait(1, &mutex, timeout, true))
            return platform::kWaitFailed;
        SignalRec record{};
        if (!AwaitAnswer(object, timeout, record))
            return platform::kWaitTimeout;
        if (record.Word3 != kKeptForTask)
            return object.Result();
        abandoned = object.Result() == platform::kWaitAbandoned0;
        // From here the object is the hold's: should leaving the bracket raise, the hold
        // gives the mutex back as the exception passes.
        kept.Keeper = giveBack.Keep();
    }
    hold = std::move(kept);
    return abandoned ? platform::kWaitAbandoned0 : platform::kWaitObject0;
}

// The wait thread gives the kept mutex back and confirms it, so that once the hold has ended
// the mutex is free (or another waiter's) and its handle may be closed.  A hold whose task's
// thread has ended was given back by the wait thread already: nothing to ask.
void tMutexHold::Release() noexcept
{
    if (!Keeper)
        return;
    tWaitThreadPtr object = std::move(Keeper);
    if (!object->KeptMutexGivenBack()) {
        object->CancelWait();
        object->AwaitKeptMutexGivenBack(kWaitThreadEndLimit);
    }
    GiveBackWaitObject(std::move(object));
}

// ReleaseSpareWaitObject: the spare's owner destroys it the ordinary way as it goes.
void ReleaseSpareWaitObject() { const tWaitThreadPtr spare(SpareWaitObject.exchange(nullptr)); }

// DestroySpareWaitObject: at shut-down, destroys the spare wait object, if any.
void DestroySpareWaitObject()
{
    tWaitThread* spare = SpareWaitObject.exchange(nullptr);
    if (spare != nullptr)
        spare->EndAtUnload();
}

void SetWaitThreadMaker(tWaitThreadMaker maker) { WaitThreadMaker.store(maker); }

}  // namespace tasks
