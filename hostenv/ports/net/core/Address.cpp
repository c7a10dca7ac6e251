// Reading and writing printer addresses.  Platform-free.
#include "hostenv/ports/net/core/Address.h"

#include "hostenv/common/DecimalText.h"

namespace netport {

namespace {

// Splits HOST:PORT text into its two halves, checks each, and joins them again for output.
// ParseAddress picks the bracketed or the plain form first, since only the bracketed one may have
// colons in the host, then runs the checks common to both. Each refusal ends with this hint, so
// the reason tells the reader what to write instead.
constexpr const char* kForm = "write HOST:PORT, for example 192.168.1.50:9100 or [fe80::1]:9100";

// A TCP port: no sign, at most 5 decimal digits, 1 to 65535.
bool ReadPort(std::string_view text, std::uint16_t& port)
{
    const std::optional<std::uint16_t> read = hostenv::ReadDecimal<std::uint16_t>(text, 1, 65535, {false, false, 5});
    if (read)
        port = *read;
    return read.has_value();
}

bool HostCharactersValid(std::string_view host)
{
    // Without the cast, a signed char above 0x7F would be negative and count as a blank; as it is,
    // such bytes pass.
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F || c == '[' || c == ']' || c == '/' || c == '\\' || c == '@')
            return false;
    }
    return true;
}

}  // namespace

bool ParseAddress(std::string_view text, Address& address, std::string& reason)
{
    std::string_view host;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            reason = "'" + std::string(text) + "' opens a bracket without closing it: " + kForm;
            return false;
        }
        host = text.substr(1, close - 1);
        // "[fe80::1]" ends at its bracket and is refused here; the size test comes first so that
        // the index stays inside the text.
        if (close + 1 >= text.size() || text[close + 1] != ':') {
            reason = "'" + std::string(text) + "' has no port after the bracket: " + kForm;
            return false;
        }
        port = text.substr(close + 2);
        // An empty "[]" is let through here so that it gets the "has no host" reason below.
        if (!host.empty() && host.find(':') == std::string_view::npos) {
            reason = "'" + std::string(text) + "': brackets are for IPv6 addresses only: " + kForm;
            return false;
        }
    } else {
        // The last colon splits the text, so "fe80::1:9100" gives host "fe80::1", and the colons
        // left in it show that brackets are needed.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            reason = "'" + std::string(text) + "' has no port: " + kForm;
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (HostCharactersValid(host) && host.find(':') != std::string_view::npos) {
            reason = "'" + std::string(text) + "': an IPv6 address goes in brackets: " + kForm;
            return false;
        }
    }
    if (host.empty()) {
        reason = "'" + std::string(text) + "' has no host: " + kForm;
        return false;
    }
    if (!HostCharactersValid(host)) {
        reason = "'" + std::string(text) + "': the host holds a blank or a character no host name has: " + kForm;
        return false;
    }
    std::uint16_t number = 0;
    if (!ReadPort(port, number)) {
        reason = "'" + std::string(text) + "': the port must be a number from 1 to 65535: " + kForm;
        return false;
    }
    // Written only after every check has passed, so a refused text leaves the caller's address as
    // it was.
    address.Host = std::string(host);
    address.Port = number;
    return true;
}

std::string FormatAddress(const Address& address)
{
    const std::string port = std::to_string(address.Port);
    if (address.Host.find(':') != std::string::npos)
        return "[" + address.Host + "]:" + port;
    return address.Host + ":" + port;
}

}  // namespace netport
