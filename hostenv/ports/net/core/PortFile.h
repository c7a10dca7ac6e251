// netport.ini: the printer address of each port index, read from text.  Platform-free.
//
//   # the slip printer at the till
//   [port 0]                       one section per port index, 0 to 255
//   address = 192.168.1.50:9100    HOST:PORT, [IPv6]:PORT, or a host name
//   connect timeout = 3000         milliseconds, optional
//   write timeout = 10000          milliseconds, optional
//   protocol = raw                 raw (the default) or rfc2217 (Telnet Com Port Control)
//   status = none                  none (the default) or dle-eot (the printer's own status)
//
// Keys in any letter case.  The comment rule of all the host libraries' text files
// (hostenv/common/IniText.h): '#' or ';' starts a comment at the start of a line or after a
// blank; a value may be put in double quotes.  A line that cannot be read is skipped with its
// reason; every other line counts as if it were not there.  A file in UTF-16 or the like is not
// read: EncodingProblem says so.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hostenv/ports/net/core/Address.h"

namespace netport {

constexpr std::uint32_t kDefaultConnectTimeoutMs = 3000;
constexpr std::uint32_t kDefaultWriteTimeoutMs = 10000;
constexpr std::uint32_t kMaxTimeoutMs = 600000;
// The longest line read, in characters (its line break not counted).
constexpr std::size_t kMaxLineLength = 4096;

// How the bytes travel: as they are (raw TCP), or framed by Telnet with the Com Port Control
// option (RFC 2217), through which the port sets the line of a serial device server and follows
// its modem lines.
enum class LineProtocol { Raw, Rfc2217 };
// Whether the port asks the printer for its own status (ESC/POS DLE EOT).
enum class StatusRequests { None, DleEot };

struct PortEntry {
    Address Target;
    std::uint32_t ConnectTimeoutMs = kDefaultConnectTimeoutMs;
    std::uint32_t WriteTimeoutMs = kDefaultWriteTimeoutMs;
    LineProtocol Protocol = LineProtocol::Raw;
    StatusRequests Status = StatusRequests::None;
};

struct LineFault {
    int Line = 0;  // from 1
    std::string Reason;
};

struct PortFile {
    std::string EncodingProblem;              // "" when the file was read (hostenv::UnusableEncoding)
    std::map<std::uint8_t, PortEntry> Ports;  // the ports with an address
    std::vector<LineFault> Faults;            // in line order
};

// Reads a whole file.  Lines end with LF or CR LF; a UTF-8 byte order mark at the start is
// skipped.  A section may appear more than once, its entries adding up; a key given again for a
// port is a fault and the first one stays.  A port without an address is a fault of its first
// section line and is not in Ports.
PortFile ParsePortFile(std::string_view text);

}  // namespace netport
