// The exports of NETPORT.DLL: the port-driver interface for printers on the network.  Windows
// code only.  Every export catches everything: nothing leaves the DLL but its documented
// answers.
#include <winsock2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "abi/Stdcall.h"
#include "hostenv/ports/common/win32/FailureReport.h"
#include "hostenv/ports/common/win32/HostBytes.h"
#include "hostenv/ports/common/win32/PendingReport.h"
#include "hostenv/ports/common/win32/PortExports.h"
#include "hostenv/ports/net/core/Results.h"
#include "hostenv/ports/net/win32/Driver.h"
#include "hostenv/ports/net/win32/Notices.h"

using portdriver::InputCallbackFn;
using netport::win32::Port;
using netport::win32::Ports;
using portdriver::win32::PendingReport;
using portdriver::win32::ReportWriteFailure;

namespace {

using Reservation = portdriver::win32::Reservation<netport::win32::PortTable>;

// An export's look-up of a port in this DLL's table.
template <typename... Arguments>
auto WithPort(std::int32_t handle, Arguments&&... arguments) noexcept
{
    return portdriver::win32::WithPort(Ports(), handle, std::forward<Arguments>(arguments)...);
}

// The open itself, with the port index reserved; the notices it gathers are made by the
// caller once the reservation has ended.
std::int32_t OpenReserved(std::uint8_t index, bool twoWay, std::vector<std::string>& notices)
{
    Reservation reservation(Ports(), index);
    if (!reservation.Held())
        return portdriver::kBasePortUsed;
    const netport::PortLookup lookup = netport::win32::LookUpPort(index);
    notices = lookup.Reports;
    if (!lookup.Found)
        return portdriver::kOpenNoPort;
    std::shared_ptr<Port> port;
    std::string failure;
    const std::int32_t result = Port::Open(index, lookup.Entry, twoWay, port, failure);
    if (result != 0) {
        if (!failure.empty())
            notices.push_back(failure);
        return result;
    }
    const std::int32_t handle = Ports().Install(index, std::move(port));
    reservation.Keep();
    return handle;
}

std::int32_t OpenPort(std::uint32_t portInfo, bool twoWay) noexcept
{
    std::int32_t result = portdriver::kOpenNoResources;
    std::vector<std::string> notices;
    try {
        result = OpenReserved(static_cast<std::uint8_t>(portInfo & 0xFFu), twoWay, notices);
    } catch (...) {
    }
    for (const std::string& text : notices)
        netport::win32::ReportNotice(text);
    return result;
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
            report.SetWriteFailure(netport::NotOpenText(handle), ERROR_INVALID_HANDLE);
        } else if (data == nullptr) {
            report.SetWriteFailure(portdriver::NoDataText(port->Label()), ERROR_INVALID_PARAMETER);
        } else {
            const netport::win32::PrintOutcome outcome = port->Write(data, static_cast<std::size_t>(length));
            using Kind = portdriver::win32::QueueOutcome::Kind;
            if (outcome.ReconnectFailed)
                report.SetWriteFailure(
                    netport::ReconnectFailedText(port->Label(), outcome.ReconnectWords, outcome.Queue.NotSent),
                    WSAENOTCONN);
            else if (outcome.Queue.What == Kind::Failed)
                report.SetWriteFailure(netport::ConnectionLostText(port->Label(), outcome.Queue.SystemError,
                                                                   outcome.Queue.NotSent + outcome.Queue.Lost, true),
                                       outcome.Queue.SystemError);
            else if (outcome.Queue.What == Kind::QueueFull)
                report.SetWriteFailure(portdriver::QueueFullText(port->Label(), outcome.Queue.NotSent),
                                       ERROR_TIMEOUT);
        }
    } catch (...) {
        report.SetWriteFailure(netport::NotOpenText(handle), ERROR_NOT_ENOUGH_MEMORY);
    }
    report.Make();
}

}  // namespace

extern "C" {

// InitPrinter (NETPORT.@): connects to the printer that netport.ini names for port index
// <low byte of portInfo>, within its connect time-out, for output only; lineSpeed is not
// used.  Answers the handle (>= 0), -1 when the port index is already open, -3 when
// netport.ini has no address for it, -5 without resources, -6 when the host name is not
// resolved, -7 when the connection is refused, -8 when no answer comes within the connect
// time-out or the host is unreachable.  A failed open is explained by a notice (code 3701).
std::int32_t SP_STDCALL InitPrinter(std::uint32_t portInfo, std::uint32_t)
{
    return OpenPort(portInfo, false);
}

// InitTwoWay (NETPORT.@): opens the port as InitPrinter does; what the printer sends goes to
// the callback that SetInputCallBack installs.
std::int32_t SP_STDCALL InitTwoWay(std::uint32_t portInfo, std::uint32_t)
{
    return OpenPort(portInfo, true);
}

// ReadyForOutput (NETPORT.@): 1 while the port is connected and its output moves (no write
// time-out since the last full write); 0 after the connection was lost, until a Print connects
// again; 0 for an unknown handle.
Bool8 SP_STDCALL ReadyForOutput(std::int32_t handle)
{
    return WithPort(handle, Bool8{0}, [](Port& port) { return ToBool8(port.ReadyForOutput()); });
}

// OutputBufferCount (NETPORT.@): bytes handed to Print and not yet taken by the connection;
// 0 for an unknown handle.
std::int32_t SP_STDCALL OutputBufferCount(std::int32_t handle)
{
    return WithPort(handle, std::int32_t{0},
                    [](Port& port) { return static_cast<std::int32_t>(port.Pending()); });
}

// OutputTimeoutHappened (NETPORT.@): 1 while output has not moved for the write time-out
// (until a write completes in full, OutputBufferClear or OutputRestart); 0 for an unknown
// handle.
Bool8 SP_STDCALL OutputTimeoutHappened(std::int32_t handle)
{
    return WithPort(handle, Bool8{0}, [](Port& port) { return ToBool8(port.TimedOut()); });
}

// OutputBufferClear (NETPORT.@): drops the output not yet taken by the connection.
void SP_STDCALL OutputBufferClear(std::int32_t handle)
{
    WithPort(handle, [](Port& port) { port.ClearOutput(); });
}

// Print (NETPORT.@): queues the bytes for sending, unchanged.  A connection that was lost is
// reported as code 3658 through the error library on this thread by the next Print, which
// sends nothing; the Print after that connects again (within the connect time-out) and sends.
// An unknown handle, null data and bytes that do not fit the output queue within the write
// time-out are reported too.  length <= 0 does nothing.
void SP_STDCALL Print(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    WriteBytes(handle, data, length);
}

// PrintEscapeSeq (NETPORT.@): as Print; the printer takes command bytes like any others.
void SP_STDCALL PrintEscapeSeq(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    WriteBytes(handle, data, length);
}

// Close (NETPORT.@): stops input callbacks at once, lets pending output go for as long as the
// connection keeps taking it, stops the port's threads and closes the connection before
// returning.  Output that must be dropped (the printer took nothing for the write time-out) is
// reported as a failed write, code 3658, naming the port and the bytes, on this thread once
// the port is closed; so is output that a lost connection dropped and no Print has reported
// yet.  A negative, unknown or already closed handle does nothing.
void SP_STDCALL Close(std::int32_t handle)
{
    portdriver::win32::StopOutcome outcome;
    std::string label;
    std::uint32_t stallLimit = 0;
    try {
        const std::shared_ptr<Port> port = Ports().Remove(handle);
        if (!port)
            return;
        label = port->Label();
        stallLimit = port->StallLimitMs();
        outcome = port->Close();
        Ports().Release(port->Index());
    } catch (...) {
        return;
    }
    try {
        if (outcome.UnreportedFailure && outcome.Lost != 0)
            ReportWriteFailure(netport::ConnectionLostText(label, outcome.SystemError, outcome.Lost, false),
                               outcome.SystemError);
        if (outcome.Dropped != 0)
            ReportWriteFailure(portdriver::DroppedAtCloseText(label, outcome.Dropped, stallLimit), ERROR_TIMEOUT);
    } catch (...) {
    }
}

// GetHandleString (NETPORT.@): writes the printer's address and the connection's state as a
// pstr into buffer, e.g. "printer.example:9100 (192.168.1.50:9100) connected, one-way", cut to
// maximum (at most 255; below 0 as 0).  0, buffer untouched, for an unknown handle or a null
// buffer.
Bool8 SP_STDCALL GetHandleString(std::int32_t handle, std::uint8_t* buffer, std::int32_t maximum)
{
    return portdriver::win32::StoreHandleString(Ports(), handle, buffer, maximum);
}

// SetCheckDSR (NETPORT.@): a network connection has no modem lines; does nothing.
void SP_STDCALL SetCheckDSR(std::int32_t, Bool8) {}

// SetCheckCTS (NETPORT.@): a network connection has no modem lines; does nothing.
void SP_STDCALL SetCheckCTS(std::int32_t, Bool8) {}

// SetInputCallBack (NETPORT.@): installs the receiver of what the printer sends on a two-way
// port, called on the connection's reader thread; a null code stops delivery (up to 64 KiB
// wait for the next callback).  A port opened with InitPrinter drops what it receives.
void SP_STDCALL SetInputCallBack(std::int32_t handle, InputCallbackFn code, void* userData)
{
    WithPort(handle, [code, userData](Port& port) { port.SetInputCallback(code, userData); });
}

// StartInputTimeout (NETPORT.@): input time-outs are not kept; does nothing.
void SP_STDCALL StartInputTimeout(std::int32_t, std::int32_t) {}

// SetDTR (NETPORT.@): no modem lines; does nothing.
void SP_STDCALL SetDTR(std::int32_t, std::int32_t) {}

// SetRTS (NETPORT.@): no modem lines; does nothing.
void SP_STDCALL SetRTS(std::int32_t, std::int32_t) {}

// OutputBlock (NETPORT.@): not used with network ports; does nothing.
void SP_STDCALL OutputBlock(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

// InputTimeoutHappened (NETPORT.@): input time-outs are not kept; answers 0.
Bool8 SP_STDCALL InputTimeoutHappened(std::int32_t)
{
    return 0;
}

// NoIRQInputOneByte (NETPORT.@): input goes to the callback only; answers 0.
Bool8 SP_STDCALL NoIRQInputOneByte(std::int32_t)
{
    return 0;
}

// OutputRestart (NETPORT.@): ends the time-out state; the port tries to send pending output at
// once.
void SP_STDCALL OutputRestart(std::int32_t handle)
{
    WithPort(handle, [](Port& port) { port.RestartOutput(); });
}

}  // extern "C"
