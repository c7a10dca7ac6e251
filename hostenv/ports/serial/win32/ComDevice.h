// The COM port device itself: opened for overlapped I/O and set up through the Windows
// communications API.  Everything here is a thin call of that API; what to do with the
// answers is the port's business.  Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "hostenv/ports/serial/core/LineStatus.h"
#include "hostenv/ports/serial/core/PortSettings.h"
#include "hostenv/ports/common/win32/Win32Objects.h"

namespace serialport::win32 {

class ComDevice {
public:
    // Opens the port of settings.Index and sets speed, 8N1, flow control, DTR and RTS on, no
    // software flow control, binary mode, and the write time-outs of `timing` (reads wait
    // without a time-out; the reader asks only for bytes that are there, or one).  Answers 0,
    // or portdriver::kBasePortUsed, kOpenNoPort or kOpenBadSettings; the system's error stays
    // in GetLastError.
    std::int32_t Open(const PortSettings& settings, const WriteTiming& timing);

    HANDLE Handle() const noexcept { return handle_.Get(); }

    // Switches DSR and CTS flow control of output; false when the device refused.
    bool SetFlowControl(bool checkDsr, bool checkCts) const noexcept;
    // The modem lines; Known false where the device cannot report them.
    ModemLines ReadModemLines() const noexcept;
    // Bytes received and waiting to be read (0 when the device cannot say).
    std::uint32_t InputWaiting() const noexcept;
    // Drops what the device still holds for output and aborts its pending writes.
    void PurgeOutput() const noexcept;
    void SetDtr(bool on) const noexcept;
    void SetRts(bool on) const noexcept;

private:
    portdriver::win32::FileHandle handle_;
};

}  // namespace serialport::win32
