// Writes of the output channel to the COM port.  Windows code only.
#include "hostenv/ports/serial/win32/ComOutput.h"

namespace serialport::win32 {

namespace {

// What the wait of a write at exit adds to the port's own write time-out.
constexpr DWORD kExitWriteMarginMs = 500;

}  // namespace

ComOutput::Result ComOutput::Write(const std::uint8_t* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept
{
    const OverlappedIo::Result io = io_.Write(device_.Handle(), data, length, wake, wakeCount);
    Result result;
    result.Ok = io.Ok;
    result.Bytes = io.Bytes;
    result.Error = io.Error;
    result.Woken = io.Woken;
    // The port's write time-outs (COMMTIMEOUTS) end a write short of its length.
    result.TimedOut = io.Ok && io.Bytes < length;
    return result;
}

DWORD ComOutput::WaitFor(DWORD length) const noexcept
{
    return timing_.TimeoutConstantMs + timing_.TimeoutPerByteMs * length + kExitWriteMarginMs;
}

DWORD ComOutput::ChunkTakenAtExit(DWORD length) noexcept
{
    DWORD bytes = 0;
    return io_.Ended(WaitFor(length), bytes) ? bytes : length;
}

ComOutput::Result ComOutput::WriteAtExit(const std::uint8_t* data, DWORD length) noexcept
{
    Result result;
    if (exitIoLost_) {
        result.Error = ERROR_IO_PENDING;
        return result;
    }
    const OverlappedIo::Result io = exitIo_.WriteWithin(device_.Handle(), data, length, WaitFor(length));
    exitIoLost_ = !io.Ok && io.Error == ERROR_IO_PENDING;
    result.Ok = io.Ok;
    result.Bytes = io.Bytes;
    result.Error = io.Error;
    result.TimedOut = io.Ok && io.Bytes < length;
    return result;
}

}  // namespace serialport::win32
