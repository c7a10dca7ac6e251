// An operating-system thread of a Windows test (made with CreateThread, as a host makes its
// threads): it runs one function and is joined when it goes out of scope.  Header-only.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "platform/Win32Objects.h"

namespace testing_support {

class TestThread {
public:
    explicit TestThread(std::function<void()> body) : body_(std::move(body))
    {
        handle_.Reset(CreateThread(nullptr, 0, &TestThread::Run, this, 0, nullptr));
    }
    ~TestThread() { Join(); }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // False when the system refused the thread (the body never runs).
    bool Started() const { return static_cast<bool>(handle_); }
    // Waits until the body has returned; nothing when it has been joined or never started.
    void Join()
    {
        if (!handle_)
            return;
        WaitForSingleObject(handle_.Get(), INFINITE);
        handle_.Reset();
    }
    // Waits at most ms for the body to return: true when it did (the thread is joined), false
    // when it still runs, never started or was joined before.  A body still running is waited
    // for when the owner goes, as it may use the caller's locals.
    bool JoinWithin(DWORD ms)
    {
        if (!handle_ || WaitForSingleObject(handle_.Get(), ms) != WAIT_OBJECT_0)
            return false;
        handle_.Reset();
        return true;
    }

private:
    static DWORD WINAPI Run(void* self)
    {
        static_cast<TestThread*>(self)->body_();
        return 0;
    }

    std::function<void()> body_;
    platform::win32::KernelHandle handle_;
};

}  // namespace testing_support
