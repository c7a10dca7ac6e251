// A scripted task library for the wait tests, safe between threads: the test makes threads
// tasks, signals sent from any thread are queued per task, and WaitSignal waits for them for
// real.  Every signal sent, every removal and every wait is kept for the test to read.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "abi/tasklib32.h"
#include "platform/Lock.h"
#include "platform/Threads.h"

namespace tasks::testing {

struct SentSignal {
    std::int32_t Task, Code, Data1, Data2, Data3;
    DWORD SenderThreadId;
};

// Filter words and size of one RemoveSignals call.
using RemoveCall = std::array<std::int32_t, 4>;

class ScriptedTaskLibrary {
public:
    // Installs itself as the driver's task library for the object's lifetime.
    ScriptedTaskLibrary();
    ~ScriptedTaskLibrary();
    ScriptedTaskLibrary(const ScriptedTaskLibrary&) = delete;
    ScriptedTaskLibrary& operator=(const ScriptedTaskLibrary&) = delete;

    // Makes the calling thread the task with this handle (from 1 on).
    void BecomeTask(std::int32_t task);
    // The calling thread's task ends: its record stays, undefined, and the thread (or a later
    // one that the system gives its identifier) is no task any more.
    void EndTask();

    // Waits until the task is inside WaitSignal (a manual-reset event, set on entry and cleared
    // on return), also when its thread has not become the task yet; false when it does not get
    // there within the limit.
    bool AwaitTaskWaiting(std::int32_t task, DWORD limit = 10000);

    // Queues a signal as if some thread had sent it, without recording it as sent.
    void Inject(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2);

    // Runs on the sending thread inside SendSignal, before the signal is queued, outside the
    // library's lock (it may block).  Set before the waits start.
    std::function<void()> BeforeSend;

    // The next so many WaitSignal calls fail at once, leaving the record as it is.
    void FailNextWaits(int count);

    std::vector<SentSignal> Sent() const;
    std::vector<RemoveCall> Removals() const;
    int WaitCalls() const;
    int TrustedQueries() const;
    // A handle (owned by the library) of the thread that sent Sent()[index].
    HANDLE SenderThread(std::size_t index) const;

    static ScriptedTaskLibrary* Installed;

    // The library's functions, for the table.
    static std::int32_t SP_STDCALL GetTaskHandle();
    static TaskInfo* SP_STDCALL GetTaskInfo(std::int32_t task);
    static Bool8 SP_STDCALL WaitSignal(std::int32_t code, SignalRec* record, std::int32_t timeout);
    static Bool8 SP_STDCALL SendSignal(std::int32_t task, std::int32_t code, std::int32_t data1,
                                       std::int32_t data2, std::int32_t data3);
    static void SP_STDCALL RemoveSignals(const std::int32_t* filter, std::int32_t size);
    static std::uint32_t SP_STDCALL GetSystemSleepTime();
    static void* SP_STDCALL GetSignalExistsHandle();
    static Bool8 SP_STDCALL NoFlag();
    static void SP_STDCALL PrintAllStacks();
    static Bool8 SP_STDCALL IsInTrustedThread();

private:
    struct Queued {
        std::int32_t Code, Data1, Data2;
    };
    struct Task {
        TaskInfo Info{};
        std::deque<Queued> Queue;
        HANDLE Arrived = nullptr;  // auto-reset: something was queued
        HANDLE Waiting = nullptr;  // manual-reset: inside WaitSignal
    };

    Task& EnsureTask(std::int32_t task);
    Task* FindTask(std::int32_t task);
    Task* TaskOfCallingThread(std::int32_t* handle);
    bool TakeQueued(Task& task, std::int32_t code, SignalRec& record);
    void Queue(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2);

    mutable platform::Lock Lock;
    std::map<std::int32_t, Task> Tasks;
    std::map<DWORD, std::int32_t> ThreadTasks;
    std::vector<SentSignal> SentSignals;
    std::vector<HANDLE> Senders;
    std::vector<RemoveCall> RemoveCalls;
    int Waits = 0;
    int Trusted = 0;
    int FailingWaits = 0;
    HANDLE SignalExists = nullptr;
};

}  // namespace tasks::testing
