// Small helpers of the wait tests: a thread that runs one function and is joined when it goes
// out of scope, owned events and mutexes, and questions about handles and threads.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "tasks/WaitObject.h"

namespace tasks::testing {

using platform::win32::KernelHandle;

class TestThread {
public:
    explicit TestThread(std::function<void()> body) : Body(std::move(body))
    {
        Handle.Reset(CreateThread(nullptr, 0, &TestThread::Run, this, 0, &Id));
    }
    ~TestThread() { Join(); }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    void Join()
    {
        if (Handle)
            WaitForSingleObject(Handle.Get(), INFINITE);
    }
    DWORD ThreadId() const { return Id; }

private:
    static DWORD WINAPI Run(void* self)
    {
        static_cast<TestThread*>(self)->Body();
        return 0;
    }

    std::function<void()> Body;
    KernelHandle Handle;
    DWORD Id = 0;
};

inline HANDLE NewEvent(bool manualReset = true, bool set = false)
{
    return CreateEventA(nullptr, manualReset ? TRUE : FALSE, set ? TRUE : FALSE, nullptr);
}

inline HANDLE NewMutex() { return CreateMutexA(nullptr, FALSE, nullptr); }

// True when the handle value no longer names an open handle of this process.
inline bool HandleIsClosed(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) == FALSE;
}

// True when the thread has ended, with exit code 0.
inline bool EndedWithCodeZero(HANDLE thread)
{
    DWORD code = 1;
    return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &code) != FALSE && code == 0;
}

// A duplicate of a handle, owned by the caller.
inline HANDLE Duplicate(HANDLE handle)
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
}

}  // namespace tasks::testing
