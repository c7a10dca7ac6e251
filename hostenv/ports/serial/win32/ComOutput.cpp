// Writes of the output channel to the COM port.  Windows code only.
#include "hostenv/ports/serial/win32/ComOutput.h"

namespace serialport::win32 {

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

}  // namespace serialport::win32
