// The exports of SERIAL.DLL: the port-driver interface.  Windows code only.  Every export
// catches everything: nothing leaves the DLL but its documented answers.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "abi/Stdcall.h"
#include "hostenv/ports/serial/core/PortSettings.h"
#include "hostenv/ports/serial/core/Results.h"
#include "hostenv/ports/common/win32/FailureReport.h"
#include "hostenv/ports/common/win32/HostBytes.h"
#include "hostenv/ports/common/win32/PendingReport.h"
#include "hostenv/ports/common/win32/PortExports.h"
#include "hostenv/ports/serial/win32/PortTable.h"

using portdriver::win32::PendingReport;
using portdriver::win32::ReportWriteFailure;
using portdriver::InputCallbackFn;
using serialport::win32::Port;
using serialport::win32::Ports;

namespace {

using Reservation = portdriver::win32::Reservation<serialport::win32::PortTable>;

// An export's look-up of a port in this DLL's table.
template <typename... Arguments>
auto WithPort(std::int32_t handle, Arguments&&... arguments) noexcept
{
    return portdriver::win32::WithPort(Ports(), handle, std::forward<Arguments>(arguments)...);
}

std::int32_t OpenPort(std::uint32_t portInfo, std::uint32_t lineSpeed, bool twoWay) noexcept
{
    try {
        serialport::PortSettings settings;
        settings.Index = serialport::PortIndexFromPortInfo(portInfo);
        settings.LineSpeed = lineSpeed;
        settings.TwoWay = twoWay;
        if (!serialport::IsValidLineSpeed(lineSpeed))
            return portdriver::kOpenBadSettings;
        Reservation reservation(Ports(), settings.Index);
        if (!reservation.Held())
            return portdriver::kBasePortUsed;
        std::shared_ptr<Port> port;
        const std::int32_t result = Port::Open(settings, port);
        if (result != 0)
            return result;
        const std::int32_t handle = Ports().Install(settings.Index, std::move(port));
        reservation.Keep();
        return handle;
    } catch (...) {
        return portdriver::kOpenNoResources;
    }
}

// Queues the bytes; a failure is reported once the port is let go.  The host's bytes are
// looked at first, before anything is held.
void WriteBytes(std::int32_t handle, const std::uint8_t* data, std::int32_t length) noexcept
{
    if (length <= 0)
        return;
    portdriver::win32::ProbeHostBytes(data, static_cast<std::size_t>(length));
    PendingReport report;
    try {
        const std::shared_ptr<Port> port = Ports().Find(handle);
        if (!port) {
            report.SetWriteFailure(serialport::NotOpenText(handle), ERROR_INVALID_HANDLE);
        } else if (data == nullptr) {
            report.SetWriteFailure(serialport::NoDataText(port->Index()), ERROR_INVALID_PARAMETER);
        } else {
            const portdriver::win32::QueueOutcome outcome = port->Write(data, static_cast<std::size_t>(length));
            using Kind = portdriver::win32::QueueOutcome::Kind;
            if (outcome.What == Kind::Failed)
                report.SetWriteFailure(serialport::WriteFailedText(port->Index(), outcome.SystemError),
                                       outcome.SystemError);
            else if (outcome.What == Kind::QueueFull)
                report.SetWriteFailure(serialport::QueueFullText(port->Index(), outcome.NotSent), ERROR_TIMEOUT);
        }
    } catch (...) {
        report.SetWriteFailure(serialport::NotOpenText(handle), ERROR_NOT_ENOUGH_MEMORY);
    }
    report.Make();
}

}  // namespace

extern "C" {

// InitPrinter (SERIAL.@): opens COM<low byte of portInfo + 1> at lineSpeed, 8N1, for output
// only.  Answers the handle (>= 0), -1 when the port is already open, -3 when it cannot be
// opened, -4 for a line speed of 0 or settings the device refuses, -5 without resources.
std::int32_t SP_STDCALL InitPrinter(std::uint32_t portInfo, std::uint32_t lineSpeed)
{
    return OpenPort(portInfo, lineSpeed, false);
}

// InitTwoWay (SERIAL.@): opens the port as InitPrinter does, and reads input, which goes to
// the callback that SetInputCallBack installs.
std::int32_t SP_STDCALL InitTwoWay(std::uint32_t portInfo, std::uint32_t lineSpeed)
{
    return OpenPort(portInfo, lineSpeed, true);
}

// ReadyForOutput (SERIAL.@): 1 when the printer can take output: no write has failed and the
// lines that output waits for (DSR, CTS, as switched on) are on; where the device cannot report
// its modem lines, 1.  0 for an unknown handle.
Bool8 SP_STDCALL ReadyForOutput(std::int32_t handle)
{
    return WithPort(handle, Bool8{0}, [](Port& port) { return ToBool8(port.ReadyForOutput()); });
}

// OutputBufferCount (SERIAL.@): bytes handed to Print and not yet sent; 0 for an unknown handle.
std::int32_t SP_STDCALL OutputBufferCount(std::int32_t handle)
{
    return WithPort(handle, std::int32_t{0},
                    [](Port& port) { return static_cast<std::int32_t>(port.Pending()); });
}

// OutputTimeoutHappened (SERIAL.@): 1 while output is stopped on a write time-out (from the
// time-out until output moves again, OutputBufferClear or OutputRestart); 0 for an unknown
// handle.
Bool8 SP_STDCALL OutputTimeoutHappened(std::int32_t handle)
{
    return WithPort(handle, Bool8{0}, [](Port& port) { return ToBool8(port.TimedOut()); });
}

// OutputBufferClear (SERIAL.@): drops all pending output, also what the device still holds.
void SP_STDCALL OutputBufferClear(std::int32_t handle)
{
    WithPort(handle, [](Port& port) { port.ClearOutput(); });
}

// Print (SERIAL.@): queues the bytes for sending, unchanged.  A write that fails is reported
// as code 3658 through the error library on this thread, before the return when known then,
// else in the next Print or PrintEscapeSeq on the handle; so are an unknown handle, null data
// and bytes that do not fit the output queue within the write time-out.  length <= 0 does
// nothing.
void SP_STDCALL Print(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    WriteBytes(handle, data, length);
}

// PrintEscapeSeq (SERIAL.@): as Print; a COM port sends command bytes like any others.
void SP_STDCALL PrintEscapeSeq(std::int32_t handle, const std::uint8_t* data,
                                                     std::int32_t length)
{
    WriteBytes(handle, data, length);
}

// Close (SERIAL.@): stops input callbacks at once, lets pending output finish for as long as
// the line keeps taking it, stops the port's threads and closes the port before returning.
// Output that must be dropped (the printer took nothing for a write time-out) is reported as a
// failed write, code 3658, naming the port and the bytes, on this thread once the port is
// closed; so is a failed write that no Print has reported yet.  A negative, unknown or
// already closed handle does nothing.
void SP_STDCALL Close(std::int32_t handle)
{
    portdriver::win32::StopOutcome outcome;
    std::uint8_t index = 0;
    std::uint32_t stallLimit = 0;
    try {
        const std::shared_ptr<Port> port = Ports().Remove(handle);
        if (!port)
            return;
        index = port->Index();
        stallLimit = port->StallLimitMs();
        outcome = port->Close();
        Ports().Release(index);
    } catch (...) {
        return;
    }
    try {
        if (outcome.UnreportedFailure)
            ReportWriteFailure(serialport::WriteFailedText(index, outcome.SystemError),
                                                  outcome.SystemError);
        if (outcome.Dropped != 0)
            ReportWriteFailure(
                serialport::DroppedAtCloseText(index, outcome.Dropped, stallLimit), ERROR_TIMEOUT);
    } catch (...) {
    }
}

// GetHandleString (SERIAL.@): writes the port and its settings as a pstr into buffer, e.g.
// "COM17 115200 8N1 DSR on CTS off one-way", cut to maximum (at most 255; below 0 as 0).
// 0, buffer untouched, for an unknown handle or a null buffer.
Bool8 SP_STDCALL GetHandleString(std::int32_t handle, std::uint8_t* buffer, std::int32_t maximum)
{
    return portdriver::win32::StoreHandleString(Ports(), handle, buffer, maximum);
}

// SetCheckDSR (SERIAL.@): output waits while DSR is off (on), or ignores DSR (off).
void SP_STDCALL SetCheckDSR(std::int32_t handle, Bool8 on)
{
    WithPort(handle, [on](Port& port) { port.SetCheckDsr(FromBool8(on)); });
}

// SetCheckCTS (SERIAL.@): output waits while CTS is off (on), or ignores CTS (off).
void SP_STDCALL SetCheckCTS(std::int32_t handle, Bool8 on)
{
    WithPort(handle, [on](Port& port) { port.SetCheckCts(FromBool8(on)); });
}

// SetInputCallBack (SERIAL.@): installs the receiver of input bytes of a two-way port, called
// on the port's reader thread; a null code stops delivery (bytes wait in the device).  A port
// opened with InitPrinter reads no input.
void SP_STDCALL SetInputCallBack(std::int32_t handle, InputCallbackFn code, void* userData)
{
    WithPort(handle, [code, userData](Port& port) { port.SetInputCallback(code, userData); });
}

// StartInputTimeout (SERIAL.@): input time-outs are not kept; does nothing.
void SP_STDCALL StartInputTimeout(std::int32_t, std::int32_t) {}

// SetDTR (SERIAL.@): sets (non-zero) or clears (0) the DTR line.
void SP_STDCALL SetDTR(std::int32_t handle, std::int32_t on)
{
    WithPort(handle, [on](const Port& port) { port.SetDtr(on != 0); });
}

// SetRTS (SERIAL.@): sets (non-zero) or clears (0) the RTS line.
void SP_STDCALL SetRTS(std::int32_t handle, std::int32_t on)
{
    WithPort(handle, [on](const Port& port) { port.SetRts(on != 0); });
}

// OutputBlock (SERIAL.@): not used with COM ports; does nothing.
void SP_STDCALL OutputBlock(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                                  std::int32_t, std::int32_t)
{
}

// InputTimeoutHappened (SERIAL.@): input time-outs are not kept; answers 0.
Bool8 SP_STDCALL InputTimeoutHappened(std::int32_t)
{
    return 0;
}

// NoIRQInputOneByte (SERIAL.@): input goes to the callback only; answers 0.
Bool8 SP_STDCALL NoIRQInputOneByte(std::int32_t)
{
    return 0;
}

// OutputRestart (SERIAL.@): ends the time-out state; the port tries to send pending output at
// once.
void SP_STDCALL OutputRestart(std::int32_t handle)
{
    WithPort(handle, [](Port& port) { port.RestartOutput(); });
}

}  // extern "C"
