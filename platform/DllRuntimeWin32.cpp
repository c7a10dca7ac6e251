// Windows, MinGW-w64's libstdc++: the per-thread exception state of the C++ runtime in a slot
// of this DLL's own, given back with the DLL (DllRuntime.h says why).
#include "platform/DllRuntime.h"

#include <windows.h>

#include "platform/ThreadSlotWin32.h"

namespace __gnu_cxx {
// libstdc++: frees the emergency exception pool (meant for leak checkers and unloading).
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {

// The runtime reads and writes the first two fields, __cxa_eh_globals on i386; the links
// after them are this file's, so that every thread's state can go at the unload.
struct ThreadState {
    void* CaughtExceptions;
    unsigned int UncaughtExceptions;
    ThreadState* Previous;
    ThreadState* Next;
};

// Where a thread's state lives when no slot can serve it (no slot could be had, the memory
// for the state was refused, or the DLL is already past its unload): shared, which is wrong
// only for threads handling exceptions at the same moment, instead of failing the throw.
ThreadState gFallback;

class ThreadStates {
public:
    ThreadStates()
    {
        InitializeCriticalSection(&Lock);
        Slot = TlsAlloc();
        Ready = Slot != TLS_OUT_OF_INDEXES;
    }

    // At the unload (or process exit), after every static object of the DLL that might still
    // throw has gone: nothing of the runtime's state is left behind.
    //
    // No other thread runs in the DLL by now, and at process exit one may have been ended
    // inside the lock: the list is walked without it.
    ~ThreadStates()
    {
        Ready = false;
        ThreadState* state = First;
        First = nullptr;
        while (state != nullptr) {
            ThreadState* next = state->Next;
            HeapFree(GetProcessHeap(), 0, state);
            state = next;
        }
        if (Slot != TLS_OUT_OF_INDEXES)
            TlsFree(Slot);
        Slot = TLS_OUT_OF_INDEXES;
        DeleteCriticalSection(&Lock);
        __gnu_cxx::__freeres();
        platform::CloseRuntimeSemaphores();
    }

    ThreadStates(const ThreadStates&) = delete;
    ThreadStates& operator=(const ThreadStates&) = delete;

    ThreadState* Current()
    {
        // Before the constructor (the object is zero-filled then) and after the destructor.
        if (!Ready)
            return &gFallback;
        // The runtime's own accessor leaves the thread's last-error code alone; so must this
        // one, or a throw between a failing call and the reading of its error would lose the
        // error.  The runtime asks on every call of the driver: ThreadSlotValue reads the slot
        // without a call of the system and without touching the error.
        if (auto* state = static_cast<ThreadState*>(platform::win32::ThreadSlotValue(Slot)))
            return state;
        const DWORD lastError = GetLastError();
        ThreadState* state = Add();
        SetLastError(lastError);
        return state;
    }

    void ReleaseCurrent()
    {
        if (!Ready)
            return;
        auto* state = static_cast<ThreadState*>(TlsGetValue(Slot));
        if (state == nullptr)
            return;
        TlsSetValue(Slot, nullptr);
        EnterCriticalSection(&Lock);
        if (state->Previous != nullptr)
            state->Previous->Next = state->Next;
        else
            First = state->Next;
        if (state->Next != nullptr)
            state->Next->Previous = state->Previous;
        LeaveCriticalSection(&Lock);
        HeapFree(GetProcessHeap(), 0, state);
    }

private:
    ThreadState* Add()
    {
        auto* state = static_cast<ThreadState*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ThreadState)));
        if (state == nullptr)
            return &gFallback;
        EnterCriticalSection(&Lock);
        state->Next = First;
        if (First != nullptr)
            First->Previous = state;
        First = state;
        LeaveCriticalSection(&Lock);
        TlsSetValue(Slot, state);
        return state;
    }

    CRITICAL_SECTION Lock;
    DWORD Slot = TLS_OUT_OF_INDEXES;
    ThreadState* First = nullptr;
    bool Ready = false;
};

// Made before every other static object of the DLL and destroyed after all of them.
__attribute__((init_priority(101))) ThreadStates gThreadStates;

}  // namespace

extern "C" {

// The runtime's accessors of the calling thread's exception state.
void* __cxa_get_globals() noexcept { return gThreadStates.Current(); }
void* __cxa_get_globals_fast() noexcept { return gThreadStates.Current(); }

}  // extern "C"

namespace platform {

void ReleaseThreadRuntime() noexcept { gThreadStates.ReleaseCurrent(); }

}  // namespace platform
