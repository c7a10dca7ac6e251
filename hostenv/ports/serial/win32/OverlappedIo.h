// One overlapped read or write at a time on a device, waited for together with events that
// end the wait early.  Windows code only.
//
// An operation is started, waited for and, when a wake event ends the wait, cancelled within
// one call, on the calling thread: Windows XP cancels only with CancelIo, which cancels the
// I/O that the calling thread started on a handle.  So each port thread (the writer, the
// reader) owns its OverlappedIo and is the only thread that starts I/O through it; other
// threads stop its operation by setting one of its wake events (stop, purge), and the port
// thread then cancels its own I/O.
#pragma once

#include <windows.h>

#include <cstddef>

#include "hostenv/ports/common/win32/Event.h"

namespace serialport::win32 {

class OverlappedIo {
public:
    // How an operation ended.  Woken is the index of the wake event that ended the wait (the
    // operation was then cancelled, and Bytes says what it still moved), or -1.
    struct Result {
        bool Ok = false;
        DWORD Bytes = 0;
        DWORD Error = 0;
        int Woken = -1;
    };

    OverlappedIo() noexcept = default;
    OverlappedIo(const OverlappedIo&) = delete;
    OverlappedIo& operator=(const OverlappedIo&) = delete;

    bool Valid() const noexcept { return done_.Valid(); }

    // Each starts the operation and returns when it has ended: by itself, or cancelled because
    // one of the wake events was set first.  The buffer is not used after the return.
    Result Write(HANDLE file, const void* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept;
    Result Read(HANDLE file, void* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept;

    // For the send at process exit, after the thread that owned this OverlappedIo was ended:
    // Forget (on the owning thread, before it starts an operation) makes the record say "ended,
    // nothing moved" until the next operation begins, so that Ended tells of that one only.
    void Forget() noexcept { overlapped_ = OVERLAPPED{}; }
    // Whether the last operation has ended, waiting at most ms for it; bytes: what it moved.
    bool Ended(DWORD ms, DWORD& bytes) noexcept;
    // A write from the calling thread that waits at most ms for its end, then cancels it (and
    // waits as long again for the cancel); it fails with ERROR_IO_PENDING when even that did
    // not end it, and this OverlappedIo must not be used again.
    Result WriteWithin(HANDLE file, const void* data, DWORD length, DWORD ms) noexcept;

private:
    Result Finish(HANDLE file, BOOL started, const HANDLE* wake, DWORD wakeCount) noexcept;

    portdriver::win32::Event done_{portdriver::win32::Event::Kind::Manual};
    OVERLAPPED overlapped_{};
};

}  // namespace serialport::win32
