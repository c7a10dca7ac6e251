// The COM port as the output channel's device: overlapped writes that end on the port's write
// time-outs, and the purge of what the device still holds; at process exit, the writes of the
// send that follows.  Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "hostenv/ports/common/core/OutputTiming.h"
#include "hostenv/ports/common/win32/OutputDevice.h"
#include "hostenv/ports/serial/win32/ComDevice.h"
#include "hostenv/ports/serial/win32/OverlappedIo.h"

namespace serialport::win32 {

class ComOutput final : public portdriver::win32::OutputDevice {
public:
    ComOutput(const ComDevice& device, const portdriver::WriteTiming& timing) noexcept : device_(device), timing_(timing)
    {
    }

    bool Valid() const noexcept { return io_.Valid() && exitIo_.Valid(); }
    Result Write(const std::uint8_t* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept override;
    void PurgeOutput() noexcept override { device_.PurgeOutput(); }

    void ChunkStarting() noexcept override { io_.Forget(); }
    // The record of the writer's last write says what it moved.  Windows cancels a thread's
    // I/O as the thread ends, before the thread counts as ended, so the record is complete by
    // then.  Wine leaves the write of a thread it ended open, and carries it out on the exiting
    // thread once the line takes bytes, which completes the record: hence the wait, as long as
    // the write's own time-out.  A record still open after it (a writer Wine ended as its write
    // began) counts as the whole chunk taken, which Wine had handed to the device at once; only
    // a writer ended inside WriteFile before that loses its chunk so, under Wine.
    DWORD ChunkTakenAtExit(DWORD length) noexcept override;
    // Through an OverlappedIo of its own (the ended writer's may stay open, see above).  The
    // port's write time-outs end the write; the wait gives them that time and a margin before
    // it cancels the write itself.
    Result WriteAtExit(const std::uint8_t* data, DWORD length) noexcept override;

private:
    // How long a write of length bytes may take at exit: the port's write time-out for it and a
    // margin.
    DWORD WaitFor(DWORD length) const noexcept;

    const ComDevice& device_;
    portdriver::WriteTiming timing_;
    OverlappedIo io_;  // the writer thread's own: it alone starts and cancels its writes
    OverlappedIo exitIo_;  // the exiting thread's, at process exit
    bool exitIoLost_ = false;  // a write at exit that even its cancel did not end
};

}  // namespace serialport::win32
