// How NETPORT.DLL names a connection failure, the open answer of each (abi/portdriver.h), and the
// texts of its reports.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostenv/ports/common/core/WriteReports.h"
#include "hostenv/ports/net/core/Address.h"

namespace netport {

// The error library code of the driver's notices: lines of netport.ini it cannot read, and why
// an open failed.  They inform only: nothing is raised.
constexpr std::int32_t kNoticeCode = 3701;
using portdriver::kWriteFailedCode;

// Why a connection could not be made.  LocalFault: the system's network library failed on this
// computer (a socket it does not know, Winsock not started, ...), nothing about the printer.
// ResolverBusy: kMaxNameLookups look-ups of names already wait for the system's resolver.
enum class ConnectFailure { None, NotResolved, Refused, Unreachable, TimedOut, NoResources, LocalFault, ResolverBusy };

// At most this many look-ups of printers' names wait for the system's resolver at a time: an
// open beyond them answers at once, so that a resolver that hangs cannot pile up threads.
constexpr std::uint32_t kMaxNameLookups = 8;

// The Winsock errors named here, as numbers (the same on every Windows).
namespace wsa {
constexpr std::uint32_t kNoBuffers = 10055;       // WSAENOBUFS
constexpr std::uint32_t kTooManySockets = 10024;  // WSAEMFILE
constexpr std::uint32_t kNetDown = 10050;         // WSAENETDOWN
constexpr std::uint32_t kNetUnreachable = 10051;  // WSAENETUNREACH
constexpr std::uint32_t kTimedOut = 10060;        // WSAETIMEDOUT
constexpr std::uint32_t kRefused = 10061;         // WSAECONNREFUSED
constexpr std::uint32_t kHostDown = 10064;        // WSAEHOSTDOWN
constexpr std::uint32_t kHostUnreachable = 10065; // WSAEHOSTUNREACH
constexpr std::uint32_t kDisconnected = 10101;    // WSAEDISCON: here, the printer closed the connection
// Faults of this computer's network library, never of the printer or the way to it.
constexpr std::uint32_t kBadHandle = 10009;        // WSAEBADF
constexpr std::uint32_t kBadPointer = 10014;       // WSAEFAULT
constexpr std::uint32_t kInvalid = 10022;          // WSAEINVAL
constexpr std::uint32_t kNotSocket = 10038;        // WSAENOTSOCK
constexpr std::uint32_t kNoProtocol = 10043;       // WSAEPROTONOSUPPORT
constexpr std::uint32_t kNoSocketType = 10044;     // WSAESOCKTNOSUPPORT
constexpr std::uint32_t kNoFamily = 10047;         // WSAEAFNOSUPPORT
constexpr std::uint32_t kSystemNotReady = 10091;   // WSASYSNOTREADY
constexpr std::uint32_t kNotInitialised = 10093;   // WSANOTINITIALISED
constexpr std::uint32_t kProviderFailed = 10106;   // WSAEPROVIDERFAILEDINIT
}  // namespace wsa

// The failure a connect's system error stands for.
ConnectFailure ClassifyConnectError(std::uint32_t systemError) noexcept;
// The open answer of a failure.
std::int32_t OpenResultOf(ConnectFailure failure) noexcept;
// "connection refused (system error 10061)", "no answer within 3000 ms", ...
std::string ConnectFailureWords(ConnectFailure failure, std::uint32_t systemError, std::uint32_t timeoutMs);
// "the printer closed the connection" for wsa::kDisconnected, "the printer stopped answering:
// timed out (system error 10060)" for wsa::kTimedOut, else "system error N".
std::string LostWords(std::uint32_t systemError);

// Why the Com Port Control option (protocol = rfc2217) was not agreed at an open: the server
// refused it (WONT/DONT COM-PORT-OPTION), set another line speed than asked, never answered
// within the connect time-out (a server in raw TCP mode, or a slow one), or closed.
enum class OptionFailure { Refused, SettingsRefused, NoAnswer, Lost };
// Refused, SettingsRefused: portdriver::kOpenBadSettings (-4, the settings are the caller's to
// change); NoAnswer, Lost: portdriver::kOpenUnreachable (-8).
std::int32_t OpenResultOf(OptionFailure failure) noexcept;
// "the server refused RFC 2217 (the Com Port Control option): set the server's port to RFC 2217,
// or write protocol = raw under [port 0] in netport.ini", ...
std::string OptionFailureWords(OptionFailure failure, std::uint8_t index, std::uint32_t askedSpeed,
                               std::uint32_t answeredSpeed, std::uint32_t timeoutMs, std::uint32_t systemError);

// The name of a port in reports: "net port 0 (192.168.1.50:9100)".
std::string PortLabel(std::uint8_t index, const Address& target);

// Notices (code 3701):
// "netport: line 4 of C:\Pos\netport.ini: unknown key 'adress' (address, ...)"
std::string LineFaultText(const std::string& path, int line, const std::string& reason);
// "netport: C:\Pos\netport.ini: cannot be read"
std::string UnreadableFileText(const std::string& path);
// "netport: port 3: no [port 3] with an address in FILE" or "netport: port 3: FILE does not exist"
std::string NoEntryText(std::uint8_t index, const std::string& path, bool fileExists);
// "net port 0 (printer.example:9100): cannot connect: name not resolved (system error 11001)"
std::string OpenFailedText(const std::string& label, const std::string& words);

// Failed writes (code 3658):
// "net port 0 (...): connection lost (the printer closed the connection), 57 bytes not sent;
// the next print connects again" (without the last part at close)
std::string ConnectionLostText(const std::string& label, std::uint32_t systemError, std::size_t notSent,
                               bool reconnectsNext);
// "net port 0 (...): cannot connect again: connection refused (system error 10061), 12 bytes
// not sent; the next print tries again"
std::string ReconnectFailedText(const std::string& label, const std::string& words, std::size_t notSent);
// "Net port handle 5 is not open"
std::string NotOpenText(std::int32_t handle);

}  // namespace netport
