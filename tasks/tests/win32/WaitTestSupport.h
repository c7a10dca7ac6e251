// Small helpers of the wait tests: threads of the test (tests/support/TestThread.h), new events
// and mutexes, and questions about handles and threads.
#pragma once

#include <windows.h>

#include <cstdint>

#include "tasks/WaitObject.h"
#include "tasks/WinWait.h"
#include "tests/support/TestThread.h"

namespace tasks::testing {

using platform::win32::KernelHandle;
using testing_support::TestThread;

// What a wait that times out answers.
constexpr std::uint32_t kWaitTimedOut = 258;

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

// What two waits on a thread that is no task answer: one on an event never set, with a 30 ms
// time-out, and one on two events whose second another thread sets 60 ms later (limit: the
// time-out of the second).  Such threads get the plain wait whatever the task library is.
struct PlainWaitAnswers {
    std::uint32_t TimedOut = 0;
    std::uint32_t Woken = 0;
};
inline PlainWaitAnswers WaitOnAThreadThatIsNoTask(std::int32_t limit)
{
    KernelHandle never(NewEvent());
    KernelHandle later(NewEvent());
    PlainWaitAnswers answers;
    TestThread independent([&] {
        const HANDLE one = never.Get();
        answers.TimedOut = WinWaitForMultipleObjects(1, &one, 30);
        const HANDLE two[2] = {never.Get(), later.Get()};
        answers.Woken = WinWaitForMultipleObjects(2, two, limit);
    });
    TestThread setter([&] {
        Sleep(60);
        SetEvent(later.Get());
    });
    setter.Join();
    independent.Join();
    return answers;
}

}  // namespace tasks::testing
