// Small helpers of the wait tests: threads of the test (tests/support/TestThread.h), new events
// and mutexes, and questions about handles and threads.
#pragma once

#include <windows.h>

#include "tasks/WaitObject.h"
#include "tests/support/TestThread.h"

namespace tasks::testing {

using platform::win32::KernelHandle;
using testing_support::TestThread;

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
