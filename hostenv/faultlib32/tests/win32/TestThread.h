// A Windows thread that runs one function and is waited for when it goes out of scope.
// Windows tests only (std::thread is not there in this tree).
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

namespace faultlib::testing {

class TestThread {
public:
    explicit TestThread(std::function<void()> body) : body_(std::move(body))
    {
        handle_ = CreateThread(nullptr, 0, &TestThread::Run, this, 0, nullptr);
    }
    ~TestThread() { Join(); }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    bool Started() const { return handle_ != nullptr; }
    void Join()
    {
        if (handle_ == nullptr)
            return;
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    static DWORD WINAPI Run(void* self)
    {
        static_cast<TestThread*>(self)->body_();
        return 0;
    }

    std::function<void()> body_;
    HANDLE handle_ = nullptr;
};

// A manual-reset event that closes itself.
class TestEvent {
public:
    TestEvent() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~TestEvent()
    {
        if (handle_ != nullptr)
            CloseHandle(handle_);
    }
    TestEvent(const TestEvent&) = delete;
    TestEvent& operator=(const TestEvent&) = delete;

    void Set() { SetEvent(handle_); }
    void Wait() { WaitForSingleObject(handle_, INFINITE); }

private:
    HANDLE handle_;
};

}  // namespace faultlib::testing
