// Owns one Windows kernel handle and closes it.  Windows code only.
#pragma once

#include <windows.h>

namespace faultlib::host {

class ScopedHandle {
public:
    ScopedHandle() noexcept = default;
    // Both failure values of Windows (null and INVALID_HANDLE_VALUE) hold nothing.
    explicit ScopedHandle(HANDLE handle) noexcept : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~ScopedHandle()
    {
        if (handle_ != nullptr)
            CloseHandle(handle_);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace faultlib::host
