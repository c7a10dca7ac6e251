// The scripted task library's functions, bound to the one installed instance.
#include "tasks/tests/win32/ScriptedTaskLibrary.h"

#include <algorithm>

#include "platform/Lock.h"
#include "tasks/TaskLibrary.h"

namespace tasks::testing {

// The table holds plain function pointers without a context argument, so the static functions find
// their state through this pointer. It is null outside an instance's life, and a second instance
// would replace the first, so tests use one at a time.
ScriptedTaskLibrary* ScriptedTaskLibrary::Installed = nullptr;

namespace {

// The entries are matched to TaskLibraryApi by position, so their order must follow that struct.
// NoFlag fills two neighbouring slots, and both flags therefore read as 0.
const TaskLibraryApi kTable = {
    ScriptedTaskLibrary::GetTaskHandle,      ScriptedTaskLibrary::GetTaskInfo,
    ScriptedTaskLibrary::WaitSignal,         ScriptedTaskLibrary::SendSignal,
    ScriptedTaskLibrary::RemoveSignals,      ScriptedTaskLibrary::GetSystemSleepTime,
    ScriptedTaskLibrary::GetSignalExistsHandle, ScriptedTaskLibrary::NoFlag,
    ScriptedTaskLibrary::NoFlag,             ScriptedTaskLibrary::PrintAllStacks,
    ScriptedTaskLibrary::IsInTrustedThread,
};

ScriptedTaskLibrary& Lib() { return *ScriptedTaskLibrary::Installed; }

}  // namespace

// Installed is set before the table is handed over, so a call through the table finds its
// instance.
ScriptedTaskLibrary::ScriptedTaskLibrary() : SignalExists(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    Installed = this;
    SetTaskLibrary(&kTable);
}

// The table is withdrawn before the state goes. No thread may still be inside WaitSignal by then,
// because the events it waits on are closed here.
ScriptedTaskLibrary::~ScriptedTaskLibrary()
{
    SetTaskLibrary(nullptr);
    Installed = nullptr;
    for (auto& entry : Tasks) {
        CloseHandle(entry.second.Arrived);
        CloseHandle(entry.second.Waiting);
    }
    for (HANDLE sender : Senders)
        CloseHandle(sender);
    CloseHandle(SignalExists);
}

// Call with Lock held. Arrived resets itself after waking one wait, while Waiting is a manual
// event that stays set for as long as the task waits, so an observer that comes late still sees
// it.
ScriptedTaskLibrary::Task& ScriptedTaskLibrary::EnsureTask(std::int32_t task)
{
    Task& entry = Tasks[task];
    if (entry.Arrived == nullptr) {
        entry.Arrived = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        entry.Waiting = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    return entry;
}

void ScriptedTaskLibrary::BecomeTask(std::int32_t task)
{
    platform::LockScope hold(Lock);
    Task& entry = EnsureTask(task);
    entry.Info.Defined = 1;
    entry.Info.ThreadId = GetCurrentThreadId();
    ThreadTasks[GetCurrentThreadId()] = task;
}

void ScriptedTaskLibrary::EndTask()
{
    platform::LockScope hold(Lock);
    const auto found = ThreadTasks.find(GetCurrentThreadId());
    if (found == ThreadTasks.end())
        return;
    EnsureTask(found->second).Info.Defined = 0;
    ThreadTasks.erase(found);
}

// The entry is made on demand, so a test may wait for a task whose thread has not called
// BecomeTask yet. The wait itself runs without the lock, which WaitSignal needs in order to set
// the event.
bool ScriptedTaskLibrary::AwaitTaskWaiting(std::int32_t task, DWORD limit)
{
    HANDLE waiting = nullptr;
    {
        platform::LockScope hold(Lock);
        waiting = EnsureTask(task).Waiting;
    }
    return WaitForSingleObject(waiting, limit) == WAIT_OBJECT_0;
}

// Injected signals bypass BeforeSend and are not recorded, so Sent lists only what came through
// SendSignal.
void ScriptedTaskLibrary::Inject(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2)
{
    platform::LockScope hold(Lock);
    Queue(task, code, data1, data2);
}

void ScriptedTaskLibrary::FailNextWaits(int count)
{
    platform::LockScope hold(Lock);
    FailingWaits = count;
}

std::vector<SentSignal> ScriptedTaskLibrary::Sent() const
{
    platform::LockScope hold(Lock);
    return SentSignals;
}

std::vector<RemoveCall> ScriptedTaskLibrary::Removals() const
{
    platform::LockScope hold(Lock);
    return RemoveCalls;
}

int ScriptedTaskLibrary::WaitCalls() const
{
    platform::LockScope hold(Lock);
    return Waits;
}

int ScriptedTaskLibrary::TrustedQueries() const
{
    platform::LockScope hold(Lock);
    return Trusted;
}

// The handle stays the library's own and is closed in its destructor, so the caller must not close
// it. An index not reached yet gives null.
HANDLE ScriptedTaskLibrary::SenderThread(std::size_t index) const
{
    platform::LockScope hold(Lock);
    return index < Senders.size() ? Senders[index] : nullptr;
}

ScriptedTaskLibrary::Task* ScriptedTaskLibrary::FindTask(std::int32_t task)
{
    auto it = Tasks.find(task);
    return it == Tasks.end() ? nullptr : &it->second;
}

// A thread that never became a task gets null and its handle argument stays untouched, which is
// why GetTaskHandle starts from 0.
ScriptedTaskLibrary::Task* ScriptedTaskLibrary::TaskOfCallingThread(std::int32_t* handle)
{
    auto it = ThreadTasks.find(GetCurrentThreadId());
    if (it == ThreadTasks.end())
        return nullptr;
    if (handle != nullptr)
        *handle = it->second;
    return FindTask(it->second);
}

// Takes the oldest signal with this code and leaves those with other codes queued for later waits.
// The two data values arrive in Word3 and Word4.
bool ScriptedTaskLibrary::TakeQueued(Task& task, std::int32_t code, SignalRec& record)
{
    auto it = std::find_if(task.Queue.begin(), task.Queue.end(), [code](const Queued& q) { return q.Code == code; });
    if (it == task.Queue.end())
        return false;
    record.Word3 = it->Data1;
    record.Word4 = it->Data2;
    task.Queue.erase(it);
    return true;
}

// Call with Lock held. The event only says that there is something to look at: several signals may
// collapse into one wake-up, and none is lost because the queue keeps them. A signal for an
// unknown task is dropped.
void ScriptedTaskLibrary::Queue(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2)
{
    Task* entry = FindTask(task);
    if (entry == nullptr)
        return;
    entry->Queue.push_back({code, data1, data2});
    SetEvent(entry->Arrived);
}

std::int32_t SP_STDCALL ScriptedTaskLibrary::GetTaskHandle()
{
    platform::LockScope hold(Lib().Lock);
    std::int32_t handle = 0;
    Lib().TaskOfCallingThread(&handle);
    return handle;
}

TaskInfo* SP_STDCALL ScriptedTaskLibrary::GetTaskInfo(std::int32_t task)
{
    platform::LockScope hold(Lib().Lock);
    Task* entry = Lib().FindTask(task);
    return entry != nullptr ? &entry->Info : nullptr;
}

Bool8 SP_STDCALL ScriptedTaskLibrary::WaitSignal(std::int32_t code, SignalRec* record, std::int32_t timeout)
{
    ScriptedTaskLibrary& lib = Lib();
    Task* task = nullptr;
    {
        platform::LockScope hold(lib.Lock);
        ++lib.Waits;
        task = lib.TaskOfCallingThread(nullptr);
        if (task == nullptr || record == nullptr)
            return 0;
        // A scripted failure answers 0 without setting Word2, which tells it apart from a
        // time-out.
        if (lib.FailingWaits > 0) {
            --lib.FailingWaits;
            return 0;
        }
        SetEvent(task->Waiting);
    }
    const DWORD start = GetTickCount();
    // The queue is looked at before each wait, so a signal that came earlier is taken at once,
    // even with a timeout of 0. A wake-up by a signal with another code finds nothing and goes
    // round again.
    for (;;) {
        {
            platform::LockScope hold(lib.Lock);
            if (lib.TakeQueued(*task, code, *record)) {
                ResetEvent(task->Waiting);
                return 1;
            }
        }
        DWORD wait = INFINITE;
        if (timeout >= 0) {
            // The unsigned difference stays right when the tick count wraps. Each round waits only
            // for the rest: with a timeout of 100 and 30 ms gone, 70 remain.
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= static_cast<DWORD>(timeout)) {
                record->Word2 = 1;
                ResetEvent(task->Waiting);
                return 0;
            }
            wait = static_cast<DWORD>(timeout) - elapsed;
        }
        WaitForSingleObject(task->Arrived, wait);
    }
}

Bool8 SP_STDCALL ScriptedTaskLibrary::SendSignal(std::int32_t task, std::int32_t code, std::int32_t data1,
                                                 std::int32_t data2, std::int32_t data3)
{
    ScriptedTaskLibrary& lib = Lib();
    // The hook runs before the lock is taken, so it may wait for other threads that need the
    // library meanwhile.
    if (lib.BeforeSend)
        lib.BeforeSend();
    platform::LockScope hold(lib.Lock);
    if (lib.FindTask(task) == nullptr)
        return 0;
    lib.SentSignals.push_back({task, code, data1, data2, data3, GetCurrentThreadId()});
    HANDLE self = nullptr;
    // GetCurrentThread gives a pseudo handle that means whichever thread uses it; the duplicate is
    // a real handle to the sender that other threads can wait on.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    lib.Senders.push_back(self);
    lib.Queue(task, code, data1, data2);
    return 1;
}

void SP_STDCALL ScriptedTaskLibrary::RemoveSignals(const std::int32_t* filter, std::int32_t size)
{
    ScriptedTaskLibrary& lib = Lib();
    platform::LockScope hold(lib.Lock);
    // The filter must have at least three values, whatever size says. The first two select task
    // and code; the third and the size are only recorded.
    lib.RemoveCalls.push_back({filter[0], filter[1], filter[2], size});
    if (Task* task = lib.FindTask(filter[0]))
        task->Queue.erase(std::remove_if(task->Queue.begin(), task->Queue.end(),
                                         [filter](const Queued& q) { return q.Code == filter[1]; }),
                          task->Queue.end());
}

std::uint32_t SP_STDCALL ScriptedTaskLibrary::GetSystemSleepTime() { return 10; }

void* SP_STDCALL ScriptedTaskLibrary::GetSignalExistsHandle() { return Lib().SignalExists; }

Bool8 SP_STDCALL ScriptedTaskLibrary::NoFlag() { return 0; }

void SP_STDCALL ScriptedTaskLibrary::PrintAllStacks() {}

// A thread is trusted once it has called BecomeTask. Each query is counted, for TrustedQueries.
Bool8 SP_STDCALL ScriptedTaskLibrary::IsInTrustedThread()
{
    ScriptedTaskLibrary& lib = Lib();
    platform::LockScope hold(lib.Lock);
    ++lib.Trusted;
    return ToBool8(lib.TaskOfCallingThread(nullptr) != nullptr);
}

}  // namespace tasks::testing
