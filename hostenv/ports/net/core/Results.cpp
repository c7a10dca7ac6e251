// NETPORT.DLL's failure names and report texts.  Platform-free.
#include "hostenv/ports/net/core/Results.h"

namespace netport {

namespace {

// The form in which system error numbers enter the texts of this file: ConnectFailureWords and
// LostWords both go through it, so that a number reads the same in an open's report and in a lost
// connection's.
std::string SystemError(std::uint32_t error)
{
    return "system error " + std::to_string(error);
}

// A count of 1 takes the singular; 0 reads "0 bytes", so a connection lost with nothing pending
// still gives a whole sentence.
std::string Bytes(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace

// Sorts by listed numbers and lets the rest fall to Unreachable. NotResolved and ResolverBusy
// never come from here: a connect error cannot tell them, so the caller has to set them itself.
ConnectFailure ClassifyConnectError(std::uint32_t systemError) noexcept
{
    switch (systemError) {
    case 0: return ConnectFailure::None;
    case wsa::kRefused: return ConnectFailure::Refused;
    case wsa::kTimedOut: return ConnectFailure::TimedOut;
    // Kept apart from LocalFault for the words; OpenResultOf gives both the same open answer.
    case wsa::kNoBuffers:
    case wsa::kTooManySockets: return ConnectFailure::NoResources;
    // Without these cases the numbers would fall to the default, and the report would put a fault
    // of this computer on the printer or the way to it.
    case wsa::kBadHandle:
    case wsa::kBadPointer:
    case wsa::kInvalid:
    case wsa::kNotSocket:
    case wsa::kNoProtocol:
    case wsa::kNoSocketType:
    case wsa::kNoFamily:
    case wsa::kSystemNotReady:
    case wsa::kNotInitialised:
    case wsa::kProviderFailed: return ConnectFailure::LocalFault;
    // Takes 10050, 10051, 10064 and 10065 as well as numbers not named in wsa; ConnectFailureWords
    // still shows the number.
    default: return ConnectFailure::Unreachable;
    }
}

// Folds the eight failures into 0 and four codes, so callers that need the exact reason must keep
// the ConnectFailure itself. The switch has no default, which lets a compiler warn when an
// enumerator is added and not handled.
std::int32_t OpenResultOf(ConnectFailure failure) noexcept
{
    switch (failure) {
    case ConnectFailure::None: return 0;
    case ConnectFailure::NotResolved:
    case ConnectFailure::ResolverBusy: return portdriver::kOpenNotResolved;
    case ConnectFailure::Refused: return portdriver::kOpenRefused;
    case ConnectFailure::NoResources:
    case ConnectFailure::LocalFault: return portdriver::kOpenNoResources;
    case ConnectFailure::Unreachable:
    case ConnectFailure::TimedOut: return portdriver::kOpenUnreachable;
    }
    // Reached only by a value outside the enumerators.
    return portdriver::kOpenUnreachable;
}

// timeoutMs counts only where time ran out, and systemError is left out where the number would add
// nothing. The words name no port: OpenFailedText and ReconnectFailedText put the label in front.
std::string ConnectFailureWords(ConnectFailure failure, std::uint32_t systemError, std::uint32_t timeoutMs)
{
    switch (failure) {
    case ConnectFailure::None: return "connected";
    case ConnectFailure::NotResolved:
        // A look-up that ran out of time is NotResolved with wsa::kTimedOut: 10060 and 3000 give
        // "name not resolved within 3000 ms", while 11001 gives "name not resolved (system error
        // 11001)".
        return systemError == wsa::kTimedOut ? "name not resolved within " + std::to_string(timeoutMs) + " ms"
                                             : "name not resolved (" + SystemError(systemError) + ")";
    case ConnectFailure::Refused: return "connection refused (" + SystemError(systemError) + ")";
    case ConnectFailure::TimedOut: return "no answer within " + std::to_string(timeoutMs) + " ms";
    case ConnectFailure::NoResources: return "no resources (" + SystemError(systemError) + ")";
    case ConnectFailure::LocalFault:
        return "the network library of this computer failed (" + SystemError(systemError) + ")";
    case ConnectFailure::ResolverBusy:
        return "name not resolved: " + std::to_string(kMaxNameLookups) +
               " look-ups of names already wait for the system's resolver";
    case ConnectFailure::Unreachable: break;
    }
    return "unreachable (" + SystemError(systemError) + ")";
}

// ConnectionLostText and OptionFailureWords set these words in parentheses of their own, so a
// time-out ends in two closing ones.
std::string LostWords(std::uint32_t systemError)
{
    if (systemError == wsa::kDisconnected)
        return "the printer closed the connection";
    if (systemError == wsa::kTimedOut)
        return "the printer stopped answering: timed out (" + SystemError(systemError) + ")";
    return SystemError(systemError);
}

std::int32_t OpenResultOf(OptionFailure failure) noexcept
{
    switch (failure) {
    case OptionFailure::Refused:
    case OptionFailure::SettingsRefused: return portdriver::kOpenBadSettings;
    case OptionFailure::NoAnswer:
    case OptionFailure::Lost: return portdriver::kOpenUnreachable;
    }
    return portdriver::kOpenUnreachable;
}

// The speeds matter only for SettingsRefused, timeoutMs only for NoAnswer and systemError only for
// Lost; the other arguments are ignored in each case.
std::string OptionFailureWords(OptionFailure failure, std::uint8_t index, std::uint32_t askedSpeed,
                               std::uint32_t answeredSpeed, std::uint32_t timeoutMs, std::uint32_t systemError)
{
    // Built before the switch because Refused and NoAnswer both end in this advice. The index is
    // widened to an integer by to_string, so port 0 prints as "0" and not as a character.
    const std::string raw = "write protocol = raw under [port " + std::to_string(index) + "] in netport.ini";
    switch (failure) {
    case OptionFailure::Refused:
        return "the server refused RFC 2217 (the Com Port Control option): set the server's port to RFC 2217, or " +
               raw;
    case OptionFailure::SettingsRefused:
        return "the server set the line to " + std::to_string(answeredSpeed) + " bit/s instead of " +
               std::to_string(askedSpeed) + ": give the printer a line speed the server's port can make";
    case OptionFailure::NoAnswer:
        return "no RFC 2217 answer within " + std::to_string(timeoutMs) + " ms (a server in raw TCP mode gives none): " +
               raw + ", or set the server's port to RFC 2217";
    case OptionFailure::Lost:
        return "the server ended the connection during the RFC 2217 negotiation (" + LostWords(systemError) + ")";
    }
    return std::string();
}

std::string PortLabel(std::uint8_t index, const Address& target)
{
    return "net port " + std::to_string(index) + " (" + FormatAddress(target) + ")";
}

std::string LineFaultText(const std::string& path, int line, const std::string& reason)
{
    return "netport: line " + std::to_string(line) + " of " + path + ": " + reason;
}

std::string UnreadableFileText(const std::string& path)
{
    return "netport: " + path + ": cannot be read";
}

// A missing file is told first. A file that exists but cannot be read gets the second text, as
// does one whose section has no address.
std::string NoEntryText(std::uint8_t index, const std::string& path, bool fileExists)
{
    const std::string port = std::to_string(index);
    if (!fileExists)
        return "netport: port " + port + ": " + path + " does not exist";
    return "netport: port " + port + ": no [port " + port + "] with an address in " + path;
}

std::string OpenFailedText(const std::string& label, const std::string& words)
{
    return label + ": cannot connect: " + words;
}

// For 10101 and 1 byte the text holds "connection lost (the printer closed the connection), 1 byte
// not sent".
std::string ConnectionLostText(const std::string& label, std::uint32_t systemError, std::size_t notSent,
                               bool reconnectsNext)
{
    std::string text = label + ": connection lost (" + LostWords(systemError) + "), " + Bytes(notSent) + " not sent";
    if (reconnectsNext)
        text += "; the next print connects again";
    return text;
}

// Takes finished words instead of an error number, so that the reason can come from any of the
// wording functions. Unlike ConnectionLostText it always announces another try.
std::string ReconnectFailedText(const std::string& label, const std::string& words, std::size_t notSent)
{
    return label + ": cannot connect again: " + words + ", " + Bytes(notSent) + " not sent; the next print tries again";
}

// The handle is printed as it was given, so a negative one shows its sign.
std::string NotOpenText(std::int32_t handle)
{
    return "Net port handle " + std::to_string(handle) + " is not open";
}

}  // namespace netport
