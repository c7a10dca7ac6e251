// An operating-system thread that is no task, running a function; joined when it goes.
// Windows tests only.
#pragma once

#include <windows.h>

#include <functional>

namespace tasklib::testing {

class PlainThread {
public:
    explicit PlainThread(std::function<void()> body) : body_(std::move(body))
    {
        handle_ = CreateThread(nullptr, 0, &PlainThread::Run, this, 0, nullptr);
    }
    ~PlainThread() { Join(); }
    PlainThread(const PlainThread&) = delete;
    PlainThread& operator=(const PlainThread&) = delete;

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
    static DWORD WINAPI Run(LPVOID self)
    {
        static_cast<PlainThread*>(self)->body_();
        return 0;
    }

    std::function<void()> body_;
    HANDLE handle_ = nullptr;
};

}  // namespace tasklib::testing
