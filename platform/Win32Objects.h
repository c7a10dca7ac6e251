// Owners of Windows objects for the Windows halves of the driver and the stand-in host
// libraries: a kernel handle, a critical section with its brackets, and the caller's last
// error kept across an export.  Windows code only.
#pragma once

#include <windows.h>

#include <utility>

namespace platform::win32 {

// What a ScopedHandle needs to know of its kind of handle: the value it holds when empty, and
// which values are handles at all.  Windows answers a failure with null from most functions and
// with INVALID_HANDLE_VALUE from CreateFile and a few others; neither is ever closed, so either
// can be given to an owner, and Get() of an empty owner answers the kind's own failure value.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsHandle(Handle handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) noexcept { CloseHandle(handle); }
};

struct FileHandleTraits : KernelHandleTraits {
    static Handle Empty() noexcept { return INVALID_HANDLE_VALUE; }
};

// Owns one handle and closes it when it goes; movable, not copyable.
template <class Traits>
class ScopedHandle {
public:
    using Handle = typename Traits::Handle;

    ScopedHandle() noexcept = default;
    explicit ScopedHandle(Handle handle) noexcept : handle_(Normal(handle)) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    Handle Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return Traits::IsHandle(handle_); }

    // Closes the handle held, if any, and holds handle.
    void Reset(Handle handle = Traits::Empty()) noexcept
    {
        if (Traits::IsHandle(handle_))
            Traits::Close(handle_);
        handle_ = Normal(handle);
    }
    // Gives the handle up without closing it.
    Handle Release() noexcept { return std::exchange(handle_, Traits::Empty()); }

private:
    static Handle Normal(Handle handle) noexcept { return Traits::IsHandle(handle) ? handle : Traits::Empty(); }

    Handle handle_ = Traits::Empty();
};

// An event, a thread, a mutex, a semaphore, a process: created with null as the failure.
using KernelHandle = ScopedHandle<KernelHandleTraits>;
// A file, a device, a pipe: opened with INVALID_HANDLE_VALUE as the failure.
using FileHandle = ScopedHandle<FileHandleTraits>;

class CriticalSection {
public:
    CriticalSection() noexcept { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter() noexcept { EnterCriticalSection(&section_); }
    void Leave() noexcept { LeaveCriticalSection(&section_); }
    // Takes the section only when no other thread holds it (at process exit a thread that was
    // ended may hold it for good); true when taken, to be left with Leave.
    bool TryEnter() noexcept { return TryEnterCriticalSection(&section_) != FALSE; }
    // For the system's own calls on the section (a try-enter in a test).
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

// Inside a HeldSection: lets the section go for a scope (while the thread blocks) and takes it
// back at the end.
class ReleasedSection {
public:
    explicit ReleasedSection(CriticalSection& section) noexcept : section_(section) { section_.Leave(); }
    ~ReleasedSection() { section_.Enter(); }
    ReleasedSection(const ReleasedSection&) = delete;
    ReleasedSection& operator=(const ReleasedSection&) = delete;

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

}  // namespace platform::win32
