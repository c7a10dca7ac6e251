// Small owners of Windows objects shared by the stand-in host libraries: a kernel handle, a
// critical section and its held scope, and the caller's last error kept across an export.
// Windows code only.
#pragma once

#include <windows.h>

namespace hostenv::win32 {

class ScopedHandle {
public:
    ScopedHandle() noexcept = default;
    explicit ScopedHandle(HANDLE handle) noexcept : handle_(Normal(handle)) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    // Closes the handle held, then holds handle (INVALID_HANDLE_VALUE counts as none).
    void Reset(HANDLE handle = nullptr) noexcept
    {
        if (handle_ != nullptr)
            CloseHandle(handle_);
        handle_ = Normal(handle);
    }
    HANDLE Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

private:
    static HANDLE Normal(HANDLE handle) noexcept { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }
    HANDLE handle_ = nullptr;
};

class CriticalSection {
public:
    CriticalSection() noexcept { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter() noexcept { EnterCriticalSection(&section_); }
    void Leave() noexcept { LeaveCriticalSection(&section_); }
    // For the system's waits on a condition variable.
    CRITICAL_SECTION* Native() noexcept { return &section_; }

private:
    CRITICAL_SECTION section_;
};

// Holds a critical section for a scope.
class HeldSection {
public:
    explicit HeldSection(CriticalSection& section) noexcept : section_(section) { section_.Enter(); }
    ~HeldSection() { section_.Leave(); }
    HeldSection(const HeldSection&) = delete;
    HeldSection& operator=(const HeldSection&) = delete;

private:
    CriticalSection& section_;
};

// Puts the caller's last-error code back when an export ends.
class KeepLastError {
public:
    KeepLastError() noexcept : error_(GetLastError()) {}
    ~KeepLastError() { SetLastError(error_); }
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;

private:
    DWORD error_;
};

}  // namespace hostenv::win32
