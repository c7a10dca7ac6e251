// What an open network port shows of itself: its readiness and its handle string.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostenv/ports/net/core/Address.h"
#include "hostenv/ports/net/core/ComPortOption.h"
#include "hostenv/ports/net/core/PortFile.h"
#include "hostenv/ports/net/core/PrinterStatus.h"

namespace netport {

struct PortView {
    Address Target;             // as netport.ini gives it
    std::string Peer;           // the address connected to, "192.168.1.50:9100"
    bool TwoWay = false;        // opened with InitTwoWay
    bool Failed = false;        // the connection is lost
    std::uint32_t Failure = 0;  // Failed: the system error (wsa::kDisconnected: closed by the printer)
    bool TimedOut = false;      // output has not moved for the write time-out
    std::uint32_t WriteTimeoutMs = 0;
    std::size_t DroppedInput = 0;  // two-way: input dropped since the connection began, no callback taking it
    LineProtocol Protocol = LineProtocol::Raw;
    std::uint32_t LineSpeed = 0;    // rfc2217: asked at the open (0: the server's own)
    bool CheckDsr = false;
    bool CheckCts = false;
    ComPortState Line;              // rfc2217: what the server said
    StatusRequests Status = StatusRequests::None;
    bool StatusAsked = false;       // dle-eot: a request went out on this connection
    PrinterStatus Printer;          // dle-eot: the last answers
};

// Ready: connected, output moving (no write time-out since the last full write), with
// rfc2217 each checked line on (as SERIAL.DLL: ready while no modem state came), with dle-eot
// no known status that stops printing.
inline bool IsReadyForOutput(const PortView& view) noexcept
{
    if (view.Failed || view.TimedOut)
        return false;
    if (view.Protocol == LineProtocol::Rfc2217 && !ComPortLinesReady(view.Line, view.CheckDsr, view.CheckCts))
        return false;
    return !(view.Status == StatusRequests::DleEot && StatusHoldsOutput(view.Printer));
}

// The text GetHandleString answers: "printer.example:9100 (192.168.1.50:9100) connected,
// two-way", "192.168.1.50:9100 stalled (nothing taken for 10000 ms), one-way",
// "192.168.1.50:9100 connection lost (system error 10054), one-way"; ", 4096 input bytes
// dropped" at the end when input came that no callback took in time.  The peer is left out when
// it reads as the target.  With rfc2217 ", rfc2217 19200 8N1 DSR on CTS off (DSR on CTS on DCD
// on)" (the lines the server notified; "no modem state yet"; ", output suspended by the
// server"); with dle-eot ", printer ready" / ", printer paper out, cover open" / ", printer
// status unknown (no answer)".

std::string DescribePort(const PortView& view);
// What a port of netport.ini asks of its printer, in words (slipctl status): "raw TCP, no status
// asked", "rfc2217: the server's line set to the driver's line speed, 8N1, DSR and CTS followed
// as on a COM port; the printer's own status asked (DLE EOT): offline, paper out, cover open and
// an error make it not ready".
std::string PortModeWords(const PortEntry& entry);
// "rfc2217 19200 8N1 DSR on CTS off (DSR on CTS on DCD off)"
std::string ComPortWords(const PortView& view);

}  // namespace netport
