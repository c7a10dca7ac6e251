// The exports of a port driver (SERIAL.DLL, NETPORT.DLL): the port-driver interface, the same in
// every driver; the driver's device answers through its PortDriver and its ports.  Windows code
// only.  Every export catches everything: nothing leaves the DLL but its documented answers.
#include <cstdint>

#include "abi/Stdcall.h"
#include "hostenv/ports/common/win32/PortDriver.h"

using portdriver::InputCallbackFn;
using portdriver::win32::Driver;
using portdriver::win32::DriverPort;
using portdriver::win32::Ports;
using portdriver::win32::WithPort;

extern "C" {

// InitPrinter (SERIAL.@, NETPORT.@): opens the port that the low byte of portInfo names, for
// output only (a COM port at lineSpeed, 8N1; a network port at the address netport.ini gives it,
// within its connect time-out, lineSpeed not used).  Answers the handle (>= 0) or an open answer
// of abi/portdriver.h: -1 when the port is already open, -3 no such port, -4 a line speed of 0 or
// settings the device refuses, -5 without resources, -6 a host name not resolved, -7 a
// connection refused, -8 no answer within the connect time-out or unreachable.  A network
// port's failed open is explained by a notice (code 3701).
std::int32_t SP_STDCALL InitPrinter(std::uint32_t portInfo, std::uint32_t lineSpeed)
{
    return portdriver::win32::OpenPort(Ports(), Driver(), portInfo, lineSpeed, false);
}

// InitTwoWay (SERIAL.@, NETPORT.@): opens the port as InitPrinter does; what the printer sends
// goes to the callback that SetInputCallBack installs.
std::int32_t SP_STDCALL InitTwoWay(std::uint32_t portInfo, std::uint32_t lineSpeed)
{
    return portdriver::win32::OpenPort(Ports(), Driver(), portInfo, lineSpeed, true);
}

// ReadyForOutput (SERIAL.@, NETPORT.@): 1 when the printer can take output: no write has failed
// (a network port: connected, and no write time-out since the last full write), and on a COM
// port the lines that output waits for (DSR, CTS, as switched on) are on, or cannot be
// reported.  0 for an unknown handle.
Bool8 SP_STDCALL ReadyForOutput(std::int32_t handle)
{
    return WithPort(Ports(), handle, Bool8{0}, [](DriverPort& port) { return ToBool8(port.ReadyForOutput()); });
}

// OutputBufferCount (SERIAL.@, NETPORT.@): bytes handed to Print and not yet sent; 0 for an
// unknown handle.
std::int32_t SP_STDCALL OutputBufferCount(std::int32_t handle)
{
    return WithPort(Ports(), handle, std::int32_t{0},
                    [](DriverPort& port) { return static_cast<std::int32_t>(port.Pending()); });
}

// OutputTimeoutHappened (SERIAL.@, NETPORT.@): 1 while output has not moved for the write
// time-out (until a write completes in full, OutputBufferClear or OutputRestart); 0 for an
// unknown handle.
Bool8 SP_STDCALL OutputTimeoutHappened(std::int32_t handle)
{
    return WithPort(Ports(), handle, Bool8{0}, [](DriverPort& port) { return ToBool8(port.TimedOut()); });
}

// OutputBufferClear (SERIAL.@, NETPORT.@): drops all pending output, also what a COM port's
// device still holds.
void SP_STDCALL OutputBufferClear(std::int32_t handle)
{
    WithPort(Ports(), handle, [](DriverPort& port) { port.ClearOutput(); });
}

// Print (SERIAL.@, NETPORT.@): queues the bytes for sending, unchanged.  A write that fails (a
// connection that was lost) is reported as code 3658 through the error library on this thread,
// before the return when known then, else by the next Print or PrintEscapeSeq on the handle,
// which sends nothing; so are an unknown handle, null data and bytes that do not fit the output
// queue within the write time-out.  A network port connects again in the Print after the one
// told.  length <= 0 does nothing.
void SP_STDCALL Print(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    portdriver::win32::WriteBytes(Ports(), Driver(), handle, data, length);
}

// PrintEscapeSeq (SERIAL.@, NETPORT.@): as Print; the printer takes command bytes like any
// others.
void SP_STDCALL PrintEscapeSeq(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    portdriver::win32::WriteBytes(Ports(), Driver(), handle, data, length);
}

// Close (SERIAL.@, NETPORT.@): stops input callbacks at once, lets pending output go for as
// long as the printer keeps taking it, stops the port's threads and closes the device before
// returning.  Output that must be dropped (the printer took nothing for the write time-out) is
// reported as a failed write, code 3658, naming the port and the bytes, on this thread once the
// port is closed; so is a failed write that no Print has reported yet.  A negative, unknown or
// already closed handle does nothing.
void SP_STDCALL Close(std::int32_t handle)
{
    portdriver::win32::ClosePort(Ports(), handle);
}

// GetHandleString (SERIAL.@, NETPORT.@): writes the port, its settings or address and its state
// as a pstr into buffer ("COM17 115200 8N1 DSR on CTS off one-way", "printer.example:9100
// (192.168.1.50:9100) connected, one-way"), cut to maximum (at most 255; below 0 as 0).  0,
// buffer untouched, for an unknown handle or a null buffer.
Bool8 SP_STDCALL GetHandleString(std::int32_t handle, std::uint8_t* buffer, std::int32_t maximum)
{
    return portdriver::win32::StoreHandleString(Ports(), handle, buffer, maximum);
}

// SetCheckDSR (SERIAL.@, NETPORT.@): output waits while DSR is off (on), or ignores DSR (off);
// a network port has no modem lines and does nothing.
void SP_STDCALL SetCheckDSR(std::int32_t handle, Bool8 on)
{
    WithPort(Ports(), handle, [on](DriverPort& port) { port.SetCheckDsr(FromBool8(on)); });
}

// SetCheckCTS (SERIAL.@, NETPORT.@): output waits while CTS is off (on), or ignores CTS (off);
// a network port does nothing.
void SP_STDCALL SetCheckCTS(std::int32_t handle, Bool8 on)
{
    WithPort(Ports(), handle, [on](DriverPort& port) { port.SetCheckCts(FromBool8(on)); });
}

// SetInputCallBack (SERIAL.@, NETPORT.@): installs the receiver of what the printer sends on a
// two-way port, called on the port's reader thread; a null code stops delivery (the bytes wait:
// in a COM port's device, up to 64 KiB of a network port's).  A port opened with InitPrinter
// drops its input.
void SP_STDCALL SetInputCallBack(std::int32_t handle, InputCallbackFn code, void* userData)
{
    WithPort(Ports(), handle, [code, userData](DriverPort& port) { port.SetInputCallback(code, userData); });
}

// StartInputTimeout (SERIAL.@, NETPORT.@): input time-outs are not kept; does nothing.
void SP_STDCALL StartInputTimeout(std::int32_t, std::int32_t) {}

// SetDTR (SERIAL.@, NETPORT.@): sets (non-zero) or clears (0) the DTR line of a COM port; a
// network port does nothing.
void SP_STDCALL SetDTR(std::int32_t handle, std::int32_t on)
{
    WithPort(Ports(), handle, [on](DriverPort& port) { port.SetDtr(on != 0); });
}

// SetRTS (SERIAL.@, NETPORT.@): sets (non-zero) or clears (0) the RTS line of a COM port; a
// network port does nothing.
void SP_STDCALL SetRTS(std::int32_t handle, std::int32_t on)
{
    WithPort(Ports(), handle, [on](DriverPort& port) { port.SetRts(on != 0); });
}

// OutputBlock (SERIAL.@, NETPORT.@): not used; does nothing.
void SP_STDCALL OutputBlock(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

// InputTimeoutHappened (SERIAL.@, NETPORT.@): input time-outs are not kept; answers 0.
Bool8 SP_STDCALL InputTimeoutHappened(std::int32_t)
{
    return 0;
}

// NoIRQInputOneByte (SERIAL.@, NETPORT.@): input goes to the callback only; answers 0.
Bool8 SP_STDCALL NoIRQInputOneByte(std::int32_t)
{
    return 0;
}

// OutputRestart (SERIAL.@, NETPORT.@): ends the time-out state; the port tries to send pending
// output at once.
void SP_STDCALL OutputRestart(std::int32_t handle)
{
    WithPort(Ports(), handle, [](DriverPort& port) { port.RestartOutput(); });
}

}  // extern "C"
