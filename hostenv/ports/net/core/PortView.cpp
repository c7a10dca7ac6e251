// The handle string of a network port.  Platform-free.
#include "hostenv/ports/net/core/PortView.h"

#include "hostenv/ports/net/core/Results.h"

namespace netport {

namespace {

// Puts the state of a port and its configuration into words, working only from the values passed
// in. DescribePort joins its parts in a fixed order: address, connection, serial line, printer
// status, direction and dropped input. It takes the serial line from ComPortWords when the
// protocol is Rfc2217. PortModeWords needs only the entry of the file, so it can describe a port
// that is not open.
const char* OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

std::string PortModeWords(const PortEntry& entry)
{
    std::string text = entry.Protocol == LineProtocol::Rfc2217
                           ? "rfc2217: the server's line set to the driver's line speed, 8N1, DSR and CTS followed as on "
                             "a COM port"
                           : "raw TCP";
    text += entry.Status == StatusRequests::DleEot
                ? "; the printer's own status asked (DLE EOT): offline, paper out, cover open and an error make it "
                  "not ready, no answer counts as status unknown"
                : ", no status asked of the printer";
    return text;
}

std::string ComPortWords(const PortView& view)
{
    std::string text = "rfc2217 ";
    text += view.LineSpeed != 0 ? std::to_string(view.LineSpeed) : std::string("(server's speed)");
    text += std::string(" 8N1 DSR ") + OnOff(view.CheckDsr) + " CTS " + OnOff(view.CheckCts);
    // Modem is 0 until the first notification, and printing it then would show each line as off.
    if (!view.Line.ModemKnown) {
        text += " (no modem state yet)";
    } else {
        // A value of 0x30 has the bits 0x20 and 0x10 set and reads "DSR on CTS on DCD off".
        const std::uint8_t modem = view.Line.Modem;
        text += std::string(" (DSR ") + OnOff((modem & comport::kModemDsr) != 0) + " CTS " +
                OnOff((modem & comport::kModemCts) != 0) + " DCD " + OnOff((modem & comport::kModemDcd) != 0) + ")";
    }
    if (view.Line.Suspended)
        text += ", output suspended by the server";
    return text;
}

std::string DescribePort(const PortView& view)
{
    const std::string target = FormatAddress(view.Target);
    std::string text = target;
    if (!view.Peer.empty() && view.Peer != target)
        text += " (" + view.Peer + ")";
    // The loss is tested first, so a port that timed out and then lost its connection reads as
    // lost, not as stalled.
    if (view.Failed)
        text += " connection lost (" + LostWords(view.Failure) + ")";
    else if (view.TimedOut)
        text += " stalled (nothing taken for " + std::to_string(view.WriteTimeoutMs) + " ms)";
    else
        text += " connected";
    if (view.Protocol == LineProtocol::Rfc2217)
        text += ", " + ComPortWords(view);
    // StatusAsked keeps two cases apart: before any request the text says so, while StatusWords
    // would call an unknown status a missing answer.
    if (view.Status == StatusRequests::DleEot)
        text += ", printer " + (view.StatusAsked ? StatusWords(view.Printer) : std::string("status not asked yet"));
    text += view.TwoWay ? ", two-way" : ", one-way";
    if (view.DroppedInput != 0)
        text += ", " + std::to_string(view.DroppedInput) + " input bytes dropped";
    return text;
}

}  // namespace netport
