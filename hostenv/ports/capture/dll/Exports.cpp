// The port-driver functions of the capture port driver.  Each takes the driver's lock around
// its port; a failed write is reported after the lock is left (through the port drivers'
// shared report, hostenv/ports/common).
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "abi/PString.h"
#include "hostenv/ports/capture/dll/Driver.h"
#include "hostenv/ports/common/win32/FailureReport.h"
#include "hostenv/ports/common/win32/HostBytes.h"

using capture::CaptureCore;
using capture::PortState;
using capture::WriteOutcome;
using capture::dll::Driver;
using capture::dll::TheDriver;
using platform::win32::HeldSection;

namespace {

template <class Operation>
auto Locked(Operation&& operation) -> decltype(operation(TheDriver().Core))
{
    Driver& driver = TheDriver();
    HeldSection scope(driver.Lock);
    return operation(driver.Core);
}

// The host's bytes are copied before the driver's lock is taken, so that a buffer shorter
// than its length, or one that loses its pages during the call, faults with nothing held.
void Write(const char* function, std::int32_t h, const std::uint8_t* data, std::int32_t length)
{
    std::vector<std::uint8_t> bytes;
    if (length > 0)
        portdriver::win32::CopyHostBytes(data, static_cast<std::size_t>(length), bytes);
    const std::uint8_t* const copy = data == nullptr || length <= 0 ? data : bytes.data();
    std::string report;
    const WriteOutcome outcome =
        Locked([&](CaptureCore& core) { return core.Write(function, h, copy, length, &report); });
    if (outcome == WriteOutcome::Failed)
        portdriver::win32::ReportWriteFailure(report, GetLastError());
}

std::string Words(std::initializer_list<std::int32_t> words)
{
    std::string text;
    for (const std::int32_t word : words)
        text += (text.empty() ? "" : ", ") + std::to_string(word);
    return text;
}

}  // namespace

extern "C" {

// InitPrinter (CAPTURE.1): opens the port of the port word's low byte; answers its handle (the
// port index), -1 when it is open already, or the open result set for it.
std::int32_t SP_STDCALL InitPrinter(std::uint32_t portInfo, std::uint32_t lineSpeed)
{
    return Locked([&](CaptureCore& core) { return core.Open("InitPrinter", portInfo, lineSpeed, false); });
}

// InitTwoWay (CAPTURE.2): as InitPrinter, for a port that delivers input (CaptureSendInput).
std::int32_t SP_STDCALL InitTwoWay(std::uint32_t portInfo, std::uint32_t lineSpeed)
{
    return Locked([&](CaptureCore& core) { return core.Open("InitTwoWay", portInfo, lineSpeed, true); });
}

// ReadyForOutput (CAPTURE.3): the ready state set for the port (1 by default).
Bool8 SP_STDCALL ReadyForOutput(std::int32_t h)
{
    return Locked([&](CaptureCore& core) { return core.Ready(h); });
}

// OutputBufferCount (CAPTURE.4): the pending count set for the port (0 by default).
std::int32_t SP_STDCALL OutputBufferCount(std::int32_t h)
{
    return Locked([&](CaptureCore& core) { return core.Pending(h); });
}

// OutputTimeoutHappened (CAPTURE.5): the output-stopped state set for the port.
Bool8 SP_STDCALL OutputTimeoutHappened(std::int32_t h)
{
    return Locked([&](CaptureCore& core) { return core.OutputStopped(h); });
}

// OutputBufferClear (CAPTURE.6): the pending count becomes 0.
void SP_STDCALL OutputBufferClear(std::int32_t h)
{
    Locked([&](CaptureCore& core) { core.ClearOutput(h); });
}

// Print (CAPTURE.7): captures the bytes, or fails as set and reports 3658.
void SP_STDCALL Print(std::int32_t h, const std::uint8_t* data, std::int32_t length) { Write("Print", h, data, length); }

// PrintEscapeSeq (CAPTURE.8, not in capturenoesc.dll): as Print, logged as command output.
void SP_STDCALL PrintEscapeSeq(std::int32_t h, const std::uint8_t* data, std::int32_t length)
{
    Write("PrintEscapeSeq", h, data, length);
}

// Close (CAPTURE.9): closes the port; input deliveries to it have ended when it returns.  Any
// other handle, negative ones included, is only logged.
void SP_STDCALL Close(std::int32_t h)
{
    Locked([&](CaptureCore& core) { core.Close(h); });
    capture::dll::WaitForDeliveries(h);
}

// GetHandleString (CAPTURE.10): the port's description as a pstr of at most maximum (and 255)
// characters; 0 for no open port or no buffer.
Bool8 SP_STDCALL GetHandleString(std::int32_t h, std::uint8_t* buffer, std::int32_t maximum)
{
    if (buffer == nullptr)
        return 0;
    std::string text;
    if (!Locked([&](CaptureCore& core) { return core.HandleString(h, maximum, text); }))
        return 0;
    StorePString(buffer, text);
    return 1;
}

// SetCheckDSR (CAPTURE.11): kept and shown in the handle string.
void SP_STDCALL SetCheckDSR(std::int32_t h, Bool8 on)
{
    Locked([&](CaptureCore& core) { core.SetCheck("SetCheckDSR", &PortState::CheckDSR, h, on); });
}

// SetCheckCTS (CAPTURE.12): kept and shown in the handle string.
void SP_STDCALL SetCheckCTS(std::int32_t h, Bool8 on)
{
    Locked([&](CaptureCore& core) { core.SetCheck("SetCheckCTS", &PortState::CheckCTS, h, on); });
}

// SetInputCallBack (CAPTURE.13): the callback CaptureSendInput delivers to.
void SP_STDCALL SetInputCallBack(std::int32_t h, portdriver::InputCallbackFn code, void* userData)
{
    Locked([&](CaptureCore& core) { core.SetInputCallBack(h, code, userData); });
}

// StartInputTimeout (CAPTURE.14): logged only.
void SP_STDCALL StartInputTimeout(std::int32_t h, std::int32_t timeout)
{
    Locked([&](CaptureCore& core) { core.LogCall(h, "StartInputTimeout(" + Words({h, timeout}) + ")"); });
}

// SetDTR (CAPTURE.15): logged only.
void SP_STDCALL SetDTR(std::int32_t h, std::int32_t on)
{
    Locked([&](CaptureCore& core) { core.LogCall(h, "SetDTR(" + Words({h, on}) + ")"); });
}

// SetRTS (CAPTURE.16): logged only.
void SP_STDCALL SetRTS(std::int32_t h, std::int32_t on)
{
    Locked([&](CaptureCore& core) { core.LogCall(h, "SetRTS(" + Words({h, on}) + ")"); });
}

// OutputBlock (CAPTURE.17): logged only.
void SP_STDCALL OutputBlock(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                            std::int32_t f)
{
    Locked([&](CaptureCore& core) { core.LogCall(a, "OutputBlock(" + Words({a, b, c, d, e, f}) + ")"); });
}

// InputTimeoutHappened (CAPTURE.18): 0; input never times out here.
Bool8 SP_STDCALL InputTimeoutHappened(std::int32_t h)
{
    Locked([&](CaptureCore& core) { core.LogCall(h, "InputTimeoutHappened(" + Words({h}) + ") = 0"); });
    return 0;
}

// NoIRQInputOneByte (CAPTURE.19): 0; no byte is waiting.
Bool8 SP_STDCALL NoIRQInputOneByte(std::int32_t h)
{
    Locked([&](CaptureCore& core) { core.LogCall(h, "NoIRQInputOneByte(" + Words({h}) + ") = 0"); });
    return 0;
}

// OutputRestart (CAPTURE.20): logged only.
void SP_STDCALL OutputRestart(std::int32_t h)
{
    Locked([&](CaptureCore& core) { core.LogCall(h, "OutputRestart(" + Words({h}) + ")"); });
}

// ChangeComProps (CAPTURE.21): present for the look-up; takes nothing and does nothing.
void SP_STDCALL ChangeComProps() {}

// GetHandleInfo (CAPTURE.22): present for the look-up; takes nothing and does nothing.
void SP_STDCALL GetHandleInfo() {}

}  // extern "C"
