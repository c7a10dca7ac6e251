// A lean task library for the benchmarks: the interface of TASKLIB32.DLL for one task, the
// thread that loaded the library (task handle 1), with the least work its promises allow.
// Every other thread is an independent thread.  Signals to the task wait in a small mailbox
// (a wait thread of the driver sends them); the signal-exists event is set while one waits.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "abi/tasklib32.h"
#include "platform/DllRuntime.h"
#include "platform/Win32Objects.h"

namespace {

constexpr std::int32_t kTask = 1;
constexpr int kMailboxSize = 64;

struct Signal {
    std::int32_t Code, Data1, Data2;
};

DWORD gTaskThread = 0;
TaskInfo gInfo{};
platform::win32::CriticalSection gLock;
platform::win32::KernelHandle gSignalExists;  // manual reset: set while the mailbox holds a signal
Signal gMailbox[kMailboxSize];
int gWaiting = 0;

// Takes the first signal of code out of the mailbox; the lock is held.
bool TakeSignal(std::int32_t code, SignalRec* record)
{
    for (int i = 0; i < gWaiting; ++i) {
        if (gMailbox[i].Code != code)
            continue;
        if (record != nullptr) {
            record->Word3 = gMailbox[i].Data1;
            record->Word4 = gMailbox[i].Data2;
        }
        std::memmove(gMailbox + i, gMailbox + i + 1, sizeof(Signal) * static_cast<std::size_t>(gWaiting - i - 1));
        if (--gWaiting == 0)
            ResetEvent(gSignalExists.Get());
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        gTaskThread = GetCurrentThreadId();
        gInfo.Defined = 1;
        const char name[] = "bench";
        gInfo.Name[0] = sizeof name - 1;
        std::memcpy(gInfo.Name + 1, name, sizeof name - 1);
        gInfo.ThreadId = gTaskThread;
        gSignalExists.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    } else if (reason == DLL_THREAD_DETACH) {
        platform::ReleaseThreadRuntime();
    }
    return TRUE;
}

std::int32_t SP_STDCALL GetTaskHandle() { return kTask; }
TaskInfo* SP_STDCALL GetTaskInfo(std::int32_t task) { return task == kTask ? &gInfo : nullptr; }

Bool8 SP_STDCALL WaitSignal(std::int32_t code, SignalRec* record, std::int32_t timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        bool taken = false;
        bool othersWait = false;
        {
            platform::win32::HeldSection held(gLock);
            taken = TakeSignal(code, record);
            othersWait = gWaiting > 0;
        }
        if (taken)
            return 1;
        DWORD wait = INFINITE;
        if (timeoutMs >= 0) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= static_cast<DWORD>(timeoutMs)) {
                if (record != nullptr)
                    record->Word2 = 1;
                return 0;
            }
            wait = static_cast<DWORD>(timeoutMs) - spent;
        }
        // A signal of another code keeps the event set: then look again a little later.
        if (othersWait)
            Sleep(wait < 1 ? wait : 1);
        else
            WaitForSingleObject(gSignalExists.Get(), wait);
    }
}

Bool8 SP_STDCALL SendSignal(std::int32_t task, std::int32_t code, std::int32_t data1, std::int32_t data2, std::int32_t)
{
    if (task != kTask)
        return 0;
    platform::win32::HeldSection held(gLock);
    const bool room = gWaiting < kMailboxSize;
    if (room) {
        gMailbox[gWaiting++] = Signal{code, data1, data2};
        SetEvent(gSignalExists.Get());
    }
    return room ? 1 : 0;
}

void SP_STDCALL RemoveSignals(const std::int32_t* filter, std::int32_t filterSize)
{
    if (filter == nullptr || filterSize < 8 || filter[0] != kTask)
        return;
    platform::win32::HeldSection held(gLock);
    while (TakeSignal(filter[1], nullptr)) {
    }
}

std::uint32_t SP_STDCALL GetSystemSleepTime() { return 0; }
void* SP_STDCALL GetSignalExistsHandle() { return gSignalExists.Get(); }
Bool8 SP_STDCALL GetNoSwitchMode() { return 0; }
Bool8 SP_STDCALL IsInitializeFinalize() { return 0; }
void SP_STDCALL PrintAllStacks() {}
Bool8 SP_STDCALL IsInTrustedThread() { return GetCurrentThreadId() == gTaskThread ? 1 : 0; }

}  // extern "C"
