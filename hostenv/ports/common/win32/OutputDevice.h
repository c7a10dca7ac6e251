// What an output channel writes through: the device of one port (a COM port, a network
// connection), one chunk at a time.  Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>

namespace portdriver::win32 {

class OutputDevice {
public:
    // How one write ended.  Woken is the index of the wake event that ended it early (Bytes says
    // what still went out), or -1.  TimedOut: the write ended on the device's write time-out,
    // short of its length; an Ok write short of its length without it moved output and ended
    // early for the channel to see the progress.
    struct Result {
        bool Ok = false;
        DWORD Bytes = 0;
        DWORD Error = 0;
        int Woken = -1;
        bool TimedOut = false;
    };

    OutputDevice() noexcept = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // Writes length bytes and returns when the device has taken them all; when its write
    // time-out ended the write first (Ok, TimedOut, Bytes short of length); when it took some and
    // would wait for room (Ok, Bytes short of length); when it failed (not Ok, Error:
    // the system's error; ERROR_TIMEOUT and its kin count as a time-out, ERROR_OPERATION_ABORTED
    // as no fault of the line); or when one of the wake events was set (Woken).  Called by the
    // writer thread only; data is not used after the return.
    virtual Result Write(const std::uint8_t* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept = 0;
    // Drops what the device still holds for output, once the queue has been cleared.
    virtual void PurgeOutput() noexcept = 0;

    // For the send at process exit (OutputChannel::SendAtExit), when the writer thread has been
    // ended by the exit, perhaps in the middle of a write.  A device without them sends nothing
    // then.
    //
    // On the writer thread, under the channel's lock, before a chunk goes to Write: from now on
    // ChunkTakenAtExit tells of this chunk.
    virtual void ChunkStarting() noexcept {}
    // How many bytes of the chunk last started (length bytes) the device took: 0 when its write
    // never began.  A device that cannot say returns 0 (the chunk goes again).
    virtual DWORD ChunkTakenAtExit(DWORD length) noexcept
    {
        (void)length;
        return 0;
    }
    // Writes on the calling thread as Write does, without wake events: it returns on the
    // device's write time-out at the latest (and never waits for another thread), and uses no
    // memory of its own.
    virtual Result WriteAtExit(const std::uint8_t* data, DWORD length) noexcept
    {
        (void)data;
        (void)length;
        Result result;
        result.Error = ERROR_NOT_SUPPORTED;
        return result;
    }

protected:
    ~OutputDevice() = default;
};

}  // namespace portdriver::win32
