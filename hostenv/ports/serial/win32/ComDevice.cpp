// The COM port device through the Windows communications API.  Windows code only: no logic
// beyond filling the API's records.
#include "hostenv/ports/serial/win32/ComDevice.h"

#include "hostenv/ports/serial/core/Results.h"

namespace serialport::win32 {

namespace {

// Sets 8N1 without any change to the data: with fNull, fOutX and fInX off, the bytes 0x00, 0x11
// and 0x13 pass like all others. Fields not named here keep what GetCommState read. fAbortOnError
// stays off because a line error would otherwise stop all reads and writes until ClearCommError is
// called.
void FillLineSettings(DCB& dcb, std::uint32_t lineSpeed, bool checkDsr, bool checkCts)
{
    dcb.BaudRate = lineSpeed;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = checkCts ? TRUE : FALSE;
    dcb.fOutxDsrFlow = checkDsr ? TRUE : FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
}

}  // namespace

std::int32_t ComDevice::Open(const PortSettings& settings, const WriteTiming& timing)
{
    const std::string path = DevicePath(settings.Index);
    handle_.Reset(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle_) {
        const DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? portdriver::kBasePortUsed
                                                                                 : portdriver::kOpenNoPort;
    }

    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(handle_.Get(), &dcb))
        return portdriver::kOpenNoPort;
    FillLineSettings(dcb, settings.LineSpeed, settings.CheckDsr, settings.CheckCts);
    if (!SetCommState(handle_.Get(), &dcb))
        return portdriver::kOpenBadSettings;

    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutConstant = timing.TimeoutConstantMs;
    timeouts.WriteTotalTimeoutMultiplier = timing.TimeoutPerByteMs;
    if (!SetCommTimeouts(handle_.Get(), &timeouts))
        return portdriver::kOpenBadSettings;

    PurgeComm(handle_.Get(), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    return 0;
}

bool ComDevice::SetFlowControl(bool checkDsr, bool checkCts) const noexcept
{
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    // Reads the current record first, so that only the two flow control flags change and speed and
    // framing stay as Open set them.
    if (!GetCommState(handle_.Get(), &dcb))
        return false;
    dcb.fOutxDsrFlow = checkDsr ? TRUE : FALSE;
    dcb.fOutxCtsFlow = checkCts ? TRUE : FALSE;
    return SetCommState(handle_.Get(), &dcb) != FALSE;
}

ModemLines ComDevice::ReadModemLines() const noexcept
{
    ModemLines lines;
    DWORD status = 0;
    if (!GetCommModemStatus(handle_.Get(), &status))
        return lines;
    // Set only after the status was read, so a caller can tell lines that are off from lines the
    // device cannot report.
    lines.Known = true;
    lines.Dsr = (status & MS_DSR_ON) != 0;
    lines.Cts = (status & MS_CTS_ON) != 0;
    return lines;
}

std::uint32_t ComDevice::InputWaiting() const noexcept
{
    DWORD errors = 0;
    COMSTAT status{};
    // ClearCommError is the call that fills in the queue counts. It also resets the device's error
    // flags, which are not passed on here. A failure counts as no input waiting.
    if (!ClearCommError(handle_.Get(), &errors, &status))
        return 0;
    return status.cbInQue;
}

void ComDevice::PurgeOutput() const noexcept
{
    // PURGE_TXABORT ends pending writes at once, and PURGE_TXCLEAR empties the device's output
    // buffer. The receive flags are left out, so a pending read carries on.
    PurgeComm(handle_.Get(), PURGE_TXABORT | PURGE_TXCLEAR);
}

// Setting the line by hand works because FillLineSettings chose DTR_CONTROL_ENABLE; under DTR
// handshaking the driver would own the line. The same holds for RTS below.
void ComDevice::SetDtr(bool on) const noexcept
{
    EscapeCommFunction(handle_.Get(), on ? SETDTR : CLRDTR);
}

void ComDevice::SetRts(bool on) const noexcept
{
    EscapeCommFunction(handle_.Get(), on ? SETRTS : CLRRTS);
}

}  // namespace serialport::win32
