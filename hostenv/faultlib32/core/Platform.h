// What the platform-free core of the error library takes from its surroundings: a lock for the
// state shared between threads, the clock, the calling thread (its state and its system error
// code), and the error file.  The DLL, the in-process library and the tests each hand in their
// own.  Nothing here may name an operating system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faultlib::core {

struct ThreadState;

// A non-recursive lock guarding the process-wide state.
class Lock {
public:
    virtual ~Lock() = default;
    virtual void Acquire() noexcept = 0;
    virtual void Release() noexcept = 0;
};

// Holds a Lock for one scope.
class ScopedLock {
public:
    explicit ScopedLock(Lock& lock) noexcept : lock_(lock) { lock_.Acquire(); }
    ~ScopedLock() { lock_.Release(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& lock_;
};

// The clock and the calling thread.
class Platform {
public:
    virtual ~Platform() = default;
    // Local wall-clock time as "YYYY-MM-DD hh:mm:ss.mmm".
    virtual std::string LocalTimeText() = 0;
    // Milliseconds since system start, wrapping at 32 bits.
    virtual std::uint32_t TickCount() noexcept = 0;
    virtual std::uint32_t CurrentThreadId() noexcept = 0;
    // The calling thread's state, created zeroed at its first use.  Never fails: when no state
    // can be made, one shared fallback state stands in.
    virtual ThreadState& CurrentThreadState() noexcept = 0;
    // The calling thread's error code of the system (Windows: its last error), which the
    // library gives back to its caller unchanged after work that calls the system; a system
    // without one keeps nothing.
    virtual std::uint32_t SystemError() noexcept { return 0; }
    virtual void SetSystemError(std::uint32_t /*code*/) noexcept {}
};

// Keeps the calling thread's system error across a scope.
class KeptSystemError {
public:
    explicit KeptSystemError(Platform& platform) noexcept : platform_(platform), saved_(platform.SystemError()) {}
    ~KeptSystemError() { platform_.SetSystemError(saved_); }
    KeptSystemError(const KeptSystemError&) = delete;
    KeptSystemError& operator=(const KeptSystemError&) = delete;

private:
    Platform& platform_;
    const std::uint32_t saved_;
};

// The error file.  Every operation names the file, opens it and closes it again, so that other
// threads and processes may write the same file between calls.
class FileSink {
public:
    virtual ~FileSink() = default;
    // Appends bytes (whole lines) in one write.  False when the file cannot be written, with
    // the system's words for why in reason.
    virtual bool Append(const std::string& path, std::string_view bytes, std::string& reason) noexcept = 0;
    // Size in bytes; -1 when the file is missing or cannot be read.
    virtual std::int64_t Size(const std::string& path) noexcept = 0;
    // Keeps only the newest part of the file: at most keepBytes at its end, starting at the
    // first line that begins inside them (see FromFirstLineStart).  A file that is not larger
    // stays as it is.  False when the file cannot be rewritten, with the system's words for why
    // in reason.
    virtual bool KeepTail(const std::string& path, std::int64_t keepBytes, std::string& reason) noexcept = 0;
    // Says text (one line, without its end) where this system shows the words of a library
    // whose own file fails: the debugger output on Windows, standard error natively.
    virtual void Note(std::string_view text) noexcept = 0;
};

}  // namespace faultlib::core
