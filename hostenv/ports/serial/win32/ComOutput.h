// The COM port as the output channel's device: overlapped writes that end on the port's write
// time-outs, and the purge of what the device still holds.  Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "hostenv/ports/common/win32/OutputDevice.h"
#include "hostenv/ports/serial/win32/ComDevice.h"
#include "hostenv/ports/serial/win32/OverlappedIo.h"

namespace serialport::win32 {

class ComOutput final : public portdriver::win32::OutputDevice {
public:
    explicit ComOutput(const ComDevice& device) noexcept : device_(device) {}

    bool Valid() const noexcept { return io_.Valid(); }
    Result Write(const std::uint8_t* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept override;
    void PurgeOutput() noexcept override { device_.PurgeOutput(); }

private:
    const ComDevice& device_;
    OverlappedIo io_;  // the writer thread's own: it alone starts and cancels its writes
};

}  // namespace serialport::win32
