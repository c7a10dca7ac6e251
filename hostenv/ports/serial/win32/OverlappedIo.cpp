// Overlapped reads and writes with early wake-up.  Windows code only.
#include "hostenv/ports/serial/win32/OverlappedIo.h"

namespace serialport::win32 {

OverlappedIo::Result OverlappedIo::Write(HANDLE file, const void* data, DWORD length, const HANDLE* wake,
                                         DWORD wakeCount) noexcept
{
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = done_.Get();
    // WriteFile sets the event to not signalled as it begins: a reset of its own would be one
    // more system call (a wineserver round trip under Wine) for every chunk.
    DWORD bytes = 0;
    const BOOL started = WriteFile(file, data, length, &bytes, &overlapped_);
    return Finish(file, started, wake, wakeCount);
}

OverlappedIo::Result OverlappedIo::Read(HANDLE file, void* data, DWORD length, const HANDLE* wake,
                                        DWORD wakeCount) noexcept
{
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = done_.Get();
    done_.Reset();
    DWORD bytes = 0;
    const BOOL started = ReadFile(file, data, length, &bytes, &overlapped_);
    return Finish(file, started, wake, wakeCount);
}

OverlappedIo::Result OverlappedIo::Finish(HANDLE file, BOOL started, const HANDLE* wake, DWORD wakeCount) noexcept
{
    Result result;
    if (!started && GetLastError() != ERROR_IO_PENDING) {
        result.Error = GetLastError();
        return result;
    }
    if (!started) {
        HANDLE handles[MAXIMUM_WAIT_OBJECTS];
        handles[0] = done_.Get();
        DWORD count = 1;
        for (DWORD i = 0; i < wakeCount && count < MAXIMUM_WAIT_OBJECTS; ++i)
            handles[count++] = wake[i];
        const DWORD signalled = WaitForMultipleObjects(count, handles, FALSE, INFINITE);
        if (signalled != WAIT_OBJECT_0) {
            // A wake event, or a failed wait: the operation must end before its buffer goes.
            // This thread started it, and has no other I/O on the device under way, so CancelIo
            // (which cancels the calling thread's I/O on the handle) cancels exactly this one.
            if (signalled > WAIT_OBJECT_0 && signalled < WAIT_OBJECT_0 + count)
                result.Woken = static_cast<int>(signalled - WAIT_OBJECT_0 - 1);
            CancelIo(file);
        }
    }
    DWORD bytes = 0;
    result.Ok = GetOverlappedResult(file, &overlapped_, &bytes, TRUE) != FALSE;
    result.Error = result.Ok ? 0 : GetLastError();
    result.Bytes = bytes;
    return result;
}

bool OverlappedIo::Ended(DWORD ms, DWORD& bytes) noexcept
{
    // The system writes the record's status and count when the operation ends; a record that
    // Forget cleared reads as ended with nothing moved.
    if (!HasOverlappedIoCompleted(&overlapped_) && overlapped_.hEvent != nullptr)
        WaitForSingleObject(overlapped_.hEvent, ms);
    if (!HasOverlappedIoCompleted(&overlapped_))
        return false;
    bytes = static_cast<DWORD>(overlapped_.InternalHigh);
    return true;
}

OverlappedIo::Result OverlappedIo::WriteWithin(HANDLE file, const void* data, DWORD length, DWORD ms) noexcept
{
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = done_.Get();
    done_.Reset();
    Result result;
    DWORD bytes = 0;
    if (!WriteFile(file, data, length, &bytes, &overlapped_) && GetLastError() != ERROR_IO_PENDING) {
        result.Error = GetLastError();
        return result;
    }
    if (WaitForSingleObject(done_.Get(), ms) != WAIT_OBJECT_0) {
        // This thread started the write, so CancelIo ends it.
        CancelIo(file);
        if (WaitForSingleObject(done_.Get(), ms) != WAIT_OBJECT_0) {
            result.Error = ERROR_IO_PENDING;
            return result;
        }
    }
    result.Ok = GetOverlappedResult(file, &overlapped_, &bytes, FALSE) != FALSE;
    result.Error = result.Ok ? 0 : GetLastError();
    result.Bytes = bytes;
    return result;
}

}  // namespace serialport::win32
