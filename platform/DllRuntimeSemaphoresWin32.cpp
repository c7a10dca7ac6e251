// Windows, MinGW-w64's runtime: the semaphores that the statically linked runtime creates for
// its own static mutexes, given back when the DLL is freed.
//
// libgcc's unwinder (the lock of its frame registry) and libstdc++ (the emergency exception
// pool's lock, the lock of function-local static initialisation) create a semaphore for each of
// their static mutexes, once per load, and never close it: a DLL that carries the runtime
// inside loses one or two handles at every FreeLibrary.  This file stands in for the DLL's
// import of CreateSemaphoreW and CloseHandle (the __imp_ pointers through which every call in
// the DLL goes): each semaphore created is noted, each one closed is forgotten, and those still
// open when the DLL goes are closed then (DllRuntimeWin32.cpp calls CloseRuntimeSemaphores as
// the very last step of the unload, when no other code of the DLL runs any more).
#include "platform/DllRuntime.h"

#include <windows.h>

namespace {

using CreateSemaphoreWFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR);
using CloseHandleFn = BOOL(WINAPI*)(HANDLE);

// Everything here is constant-initialised: the unwinder creates its semaphore while the DLL
// starts, before any constructor of the DLL has run.
constexpr int kNotedMax = 64;
HANDLE gNoted[kNotedMax];
LONG gNotedLock = 0;
CreateSemaphoreWFn gCreateSemaphoreW = nullptr;
CloseHandleFn gCloseHandle = nullptr;

FARPROC Kernel32(const char* name) { return GetProcAddress(GetModuleHandleA("kernel32.dll"), name); }

// A lock of a few instructions, usable before any constructor and after every destructor.
class NotedLock {
public:
    NotedLock()
    {
        while (InterlockedExchange(&gNotedLock, 1) != 0)
            SwitchToThread();
    }
    ~NotedLock() { InterlockedExchange(&gNotedLock, 0); }
    NotedLock(const NotedLock&) = delete;
    NotedLock& operator=(const NotedLock&) = delete;
};

void Note(HANDLE semaphore)
{
    NotedLock lock;
    for (HANDLE& slot : gNoted)
        if (slot == nullptr) {
            slot = semaphore;
            return;
        }
    // More than kNotedMax at once: this one is simply not closed at the unload.
}

void Forget(HANDLE handle)
{
    NotedLock lock;
    for (HANDLE& slot : gNoted)
        if (slot == handle)
            slot = nullptr;
}

HANDLE WINAPI NotedCreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCWSTR name)
{
    if (gCreateSemaphoreW == nullptr)
        gCreateSemaphoreW = reinterpret_cast<CreateSemaphoreWFn>(reinterpret_cast<void*>(Kernel32("CreateSemaphoreW")));
    const HANDLE semaphore = gCreateSemaphoreW(attributes, initial, maximum, name);
    if (semaphore != nullptr)
        Note(semaphore);
    return semaphore;
}

BOOL WINAPI ForgettingCloseHandle(HANDLE handle)
{
    if (gCloseHandle == nullptr)
        gCloseHandle = reinterpret_cast<CloseHandleFn>(reinterpret_cast<void*>(Kernel32("CloseHandle")));
    Forget(handle);
    return gCloseHandle(handle);
}

}  // namespace

// The import pointers the DLL's code calls through; the linker takes these instead of the
// import library's.
extern "C" {
CreateSemaphoreWFn _imp__CreateSemaphoreW __asm__("__imp__CreateSemaphoreW@16") = NotedCreateSemaphoreW;
CloseHandleFn _imp__CloseHandle __asm__("__imp__CloseHandle@4") = ForgettingCloseHandle;
}

namespace platform {

void CloseRuntimeSemaphores() noexcept
{
    HANDLE open[kNotedMax];
    int count = 0;
    {
        NotedLock lock;
        for (HANDLE& slot : gNoted)
            if (slot != nullptr) {
                open[count++] = slot;
                slot = nullptr;
            }
    }
    for (int i = 0; i < count; ++i)
        ForgettingCloseHandle(open[i]);
}

}  // namespace platform
