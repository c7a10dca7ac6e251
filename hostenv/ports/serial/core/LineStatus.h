// Whether the printer behind a port is ready for output.  Platform-free.
#pragma once

namespace serialport {

// The modem lines as the device reports them; Known is false where the device cannot say
// (a pseudo-terminal under Wine, a port without modem lines).
struct ModemLines {
    bool Known = false;
    bool Dsr = false;
    bool Cts = false;
};

// Not ready after a failed write.  Otherwise, with the lines known, ready when each line that
// output waits for (DSR when checked, CTS when checked) is on; with the lines unknown, ready.
constexpr bool IsReadyForOutput(const ModemLines& lines, bool checkDsr, bool checkCts, bool failed) noexcept
{
    if (failed)
        return false;
    if (!lines.Known)
        return true;
    return (!checkDsr || lines.Dsr) && (!checkCts || lines.Cts);
}

}  // namespace serialport
