// Wait objects: creation, the wait thread, handing over and withdrawing a wait, and the two
// ways to end an object (ordinary, and at the library's unload).
#include "tasks/WaitObject.h"

#include <memory>
#include <new>
#include <utility>

#include "platform/Lock.h"
#include "tasks/TaskLibrary.h"
#include "tasks/ThreadNaming.h"

namespace tasks {

std::atomic<std::uint32_t> WaitSequence{0};

namespace {

// What the thread copies out of the object for one wait; Count 0: nothing to wait for.
struct WaitParameters {
    HANDLE Handles[MAXIMUM_WAIT_OBJECTS];
    DWORD Count;
    DWORD Timeout;
    std::uint32_t Number;
    bool KeepMutex;
    HANDLE TaskThread;  // keepMutex: the task's thread, owned (closed) by the wait thread
};

// The wait handed over last, unless it was withdrawn or this thread has served it already (a
// start signal can outlive the wait it was set for).  The cancel event is cleared here, under
// the same guard as CancelWait sets it: a withdrawal before this point makes the thread skip
// the wait, one after it ends the wait at once.  Were StartWait to clear it, a thread still on
// its way into the previous wait would miss that wait's withdrawal and keep the next one
// waiting.
WaitParameters TakeParameters(tWaitObject& object, tServedWaits& served)
{
    WaitParameters wait{};
    platform::LockScope hold(object.Parameters);
    if (!served.TakeUp(object.Task.load() < 0, object.Sequence))
        return wait;
    ResetEvent(object.CancelEvent.Get());
    wait.Count = object.HandleCount;
    for (DWORD i = 0; i < wait.Count; ++i)
        wait.Handles[i] = object.Handles[i];
    wait.Timeout = static_cast<DWORD>(object.Timeout);
    wait.Number = object.Sequence;
    wait.KeepMutex = object.KeepMutex;
    wait.TaskThread = object.TaskThread.Release();
    return wait;
}

// Sends the wait-done signal.  This thread has no frames of the driver to unwind, but a
// structured exception of the task library must not end it (and the process): the signal is
// sent once more, as the lock's hand-over does, and the raise goes no further.
void SignalTask(std::int32_t task, std::int32_t data, std::uint32_t number)
{
    diagnostics::PendingFault dropped;
    SendSignalOnceMoreOnRaise(task, kWaitDoneSignal, data, static_cast<std::int32_t>(number), dropped);
}

// A mutex kept for the task: the task is told, and the thread holds the mutex until the wait
// is cancelled (the task leaves, or gave up before the answer reached it) or the task's thread
// has ended (it can never leave then), then gives it back.  Whoever takes the mutex next finds
// the ended task's hold still recorded in the lock and clears it.
void KeepForTask(tWaitObject& object, const WaitParameters& wait)
{
    const std::int32_t task = object.Task.load();
    if (task >= 0) {
        SignalTask(task, kKeptForTask, wait.Number);
        const HANDLE ends[2] = {object.CancelEvent.Get(), wait.TaskThread};
        WaitForMultipleObjects(wait.TaskThread != nullptr ? 2 : 1, ends, FALSE, INFINITE);
    }
    ReleaseMutex(wait.Handles[0]);
    object.KeptReleasedNumber.store(wait.Number);
    object.KeptReleasedAny.store(true);
    SetEvent(object.KeptReleased.Get());
}

// Tells the task the outcome of a wait that was not cancelled, as AnswerFor decides.  The
// mutex is released even when the task has cancelled meanwhile, or the thread would keep it
// for good.
void AnswerWait(tWaitObject& object, const WaitParameters& wait, DWORD result)
{
    const tWaitAnswer answer = AnswerFor(result, wait.Count - 1, wait.KeepMutex);
    std::int32_t data = 0;
    switch (answer.Do) {
    case tWaitAnswer::Step::None:
        return;
    case tWaitAnswer::Step::KeepForTask:
        KeepForTask(object, wait);
        return;
    case tWaitAnswer::Step::GiveBackAbandoned:
        ReleaseMutex(wait.Handles[answer.Index]);
        data = -1;
        break;
    case tWaitAnswer::Step::GiveBack:
        data = ReleaseMutex(wait.Handles[answer.Index]) != FALSE ? 1 : 0;
        break;
    case tWaitAnswer::Step::Answer:
        break;
    }
    const std::int32_t task = object.Task.load();
    if (task >= 0)
        SignalTask(task, data, wait.Number);
}

// The thread's end at the library's unload; see DestroyAtUnload.  SignalObjectAndWait sets
// ParkedEvent and enters the wait in one system call.  StartEvent is never set again once the
// object is being destroyed (a set left over from Destroy is consumed by the first round), so
// the thread stays in that wait until it is ended.
[[noreturn]] void ParkForUnload(tWaitObject& object)
{
    for (;;) {
        if (SignalObjectAndWait(object.ParkedEvent.Get(), object.StartEvent.Get(), INFINITE, FALSE) == WAIT_FAILED) {
            SetEvent(object.ParkedEvent.Get());
            Sleep(INFINITE);
        }
    }
}

DWORD WINAPI WaitProc(void* raw)
{
    tWaitObject& object = *static_cast<tWaitObject*>(raw);
    if (IsDebuggerPresent())
        NameThreadForDebugger(kCallingThread, "tasks.WaitProc");
    tServedWaits served;
    for (;;) {
        if (WaitForSingleObject(object.StartEvent.Get(), INFINITE) == WAIT_FAILED || object.Terminated.load())
            break;
        const WaitParameters wait = TakeParameters(object, served);
        if (wait.Count == 0)
            continue;
        const DWORD result = WaitForMultipleObjects(wait.Count, wait.Handles, FALSE, wait.Timeout);
        object.WaitResult.store(result);
        AnswerWait(object, wait, result);
        if (wait.TaskThread != nullptr)
            CloseHandle(wait.TaskThread);
        if (object.Terminated.load())
            break;
    }
    if (object.ParkAtEnd.load())
        ParkForUnload(object);
    return 0;
}

// Ends the thread forcibly and frees the object once the thread is confirmed gone.  The end
// of a forcibly ended thread runs none of its code, so it needs no lock of the loader.
// Should the system not confirm the end, the object is left allocated rather than freed under
// a thread that might still touch it.
void EndForciblyAndFree(tWaitObject* object)
{
    TerminateThread(object->Thread.Get(), 0);
    if (WaitForSingleObject(object->Thread.Get(), kWaitThreadEndLimit) != WAIT_OBJECT_0)
        return;
    delete object;
}

// A handle of the calling thread that waits can use (null when the system refuses one).
HANDLE DuplicateCallingThread()
{
    HANDLE thread = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE,
                        0) == FALSE)
        return nullptr;
    return thread;
}

void AskThreadToEnd(tWaitObject& object)
{
    object.Terminated.store(1);
    SetEvent(object.StartEvent.Get());
    object.CancelWait();
}

}  // namespace

void tWaitObjectEnd::operator()(tWaitObject* object) const noexcept { tWaitObject::Destroy(object); }

tWaitThreadPtr MakeSystemWaitThread() { return tWaitThreadPtr(tWaitObject::Create().release()); }

tWaitObjectPtr tWaitObject::Create()
{
    std::unique_ptr<tWaitObject> object;
    try {
        object.reset(new tWaitObject);
        // StartWait then never allocates.
        object->Handles.reserve(MAXIMUM_WAIT_OBJECTS);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    object->StartEvent.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    object->CancelEvent.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    object->ParkedEvent.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    object->KeptReleased.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!object->StartEvent || !object->CancelEvent || !object->ParkedEvent || !object->KeptReleased)
        return nullptr;
    object->Thread.Reset(CreateThread(nullptr, 0, &WaitProc, object.get(), 0, nullptr));
    if (!object->Thread)
        return nullptr;
    return tWaitObjectPtr(object.release());
}

bool tWaitObject::StartWait(std::uint32_t count, const platform::Handle* handles, std::int32_t timeout, bool keepMutex)
{
    if (count == 0 || count > kMaxWaitHandles || handles == nullptr || (keepMutex && count != 1))
        return false;
    const std::int32_t task = TaskLib().GetTaskHandle();
    platform::win32::KernelHandle taskThread(keepMutex ? DuplicateCallingThread() : nullptr);
    {
        platform::LockScope hold(Parameters);
        // A thread handle of a withdrawn wait that the thread never took is closed below.
        std::swap(TaskThread, taskThread);
        HandleCount = count + 1;
        Handles.assign(handles, handles + count);
        Handles.push_back(CancelEvent.Get());
        Task.store(task);
        Timeout = timeout;
        Sequence = WaitSequence.fetch_add(1);
        KeepMutex = keepMutex;
    }
    // Answers to earlier waits that came too late are dropped; any that still arrive carry an
    // older sequence number.
    const std::int32_t filter[3] = {task, kWaitDoneSignal, 0};
    TaskLib().RemoveSignals(filter, static_cast<std::int32_t>(sizeof filter));
    SetEvent(StartEvent.Get());
    return true;
}

void tWaitObject::CancelWait()
{
    platform::LockScope hold(Parameters);
    Task.store(-1);
    SetEvent(CancelEvent.Get());
}

bool tWaitObject::KeptMutexGivenBack()
{
    std::uint32_t number = 0;
    {
        platform::LockScope hold(Parameters);
        number = Sequence;
    }
    return KeptReleasedAny.load() && KeptReleasedNumber.load() == number;
}

// The event may still be set from a kept mutex that was given back while nobody waited for it
// (the task had given up before the answer): such a set only costs one more round here.
bool tWaitObject::AwaitKeptMutexGivenBack(std::uint32_t limit)
{
    const DWORD start = GetTickCount();
    while (!KeptMutexGivenBack()) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limit || WaitForSingleObject(KeptReleased.Get(), limit - elapsed) != WAIT_OBJECT_0)
            return KeptMutexGivenBack();
    }
    return true;
}

void tWaitObject::Destroy(tWaitObject* object) noexcept
{
    if (object == nullptr)
        return;
    AskThreadToEnd(*object);
    if (WaitForSingleObject(object->Thread.Get(), kWaitThreadEndLimit) == WAIT_OBJECT_0) {
        delete object;
        return;
    }
    EndForciblyAndFree(object);
}

// The unload runs inside DllMain(DLL_PROCESS_DETACH) with the loader lock held.  A thread that
// ends notifies every loaded library (DLL_THREAD_DETACH), which needs the loader lock, so the
// wait thread cannot finish before DllMain returns: the ordinary Destroy would always wait its
// full limit and then end the thread at whatever point it happens to be.
//
// Letting the thread return and ending it once it has signalled that it is about to is no
// better: between that signal and the point where its exit blocks on the loader lock, the
// thread runs the system's own thread-exit code (fiber-local storage callbacks of other
// libraries among it), which takes locks such as the process heap's; a thread ended there can
// leave such a lock held for good.  And the return itself still runs driver code, which must
// not run once the library is unmapped.
//
// So at the unload the thread never begins to exit.  It parks instead (ParkForUnload): its
// last driver action is one system call that sets ParkedEvent and waits on an event that is
// never set again.  Once ParkedEvent is set, the thread holds no lock, changes no memory but
// its own stack and is inside (or entering) that system wait; ending it forcibly there loses
// nothing.  A forcibly ended thread runs no code at all on its way out, so its end does not
// wait for the loader lock, and it is confirmed through the thread handle before the object,
// and the code, go away.  The price: the other libraries get no DLL_THREAD_DETACH for the wait
// thread (it calls nothing but the task library's SendSignal), once per unload.
//
// If the thread does not park within the limit (it is stuck in a call of the task library, or
// it never ran because its own start waits for the loader lock), it is ended forcibly, as by
// the ordinary Destroy.
void tWaitObject::DestroyAtUnload(tWaitObjectPtr owned) noexcept
{
    tWaitObject* object = owned.release();
    if (object == nullptr)
        return;
    object->ParkAtEnd.store(true);
    AskThreadToEnd(*object);
    const HANDLE ends[2] = {object->ParkedEvent.Get(), object->Thread.Get()};
    if (WaitForMultipleObjects(2, ends, FALSE, kWaitThreadEndLimit) == WAIT_OBJECT_0 + 1) {
        delete object;
        return;
    }
    EndForciblyAndFree(object);
}

}  // namespace tasks
