// Reading and writing printer addresses.  Platform-free.
#include "hostenv/ports/net/core/Address.h"

namespace netport {

namespace {

// Turns HOST:PORT text into an Address and back. ParseAddress splits the text at the closing
// bracket or, without brackets, at the last colon, then checks host and port with the two helpers.
// The address is written only after every check has passed; a refusal leaves it untouched and puts
// the cause, ending in this hint, into reason.
constexpr const char* kForm = "write HOST:PORT, for example 192.168.1.50:9100 or [fe80::1]:9100";

bool ReadPort(std::string_view text, std::uint16_t& port)
{
    // Five digits at most keep the value at or below 99999, so it cannot overflow. Leading zeros
    // count as digits: "00080" reads as 80, while "000080" is refused.
    if (text.empty() || text.size() > 5)
        return false;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool HostCharactersValid(std::string_view host)
{
    for (const char c : host) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // refused as blanks. An empty host passes here; ParseAddress refuses it separately.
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
        // For "[::1]:80" the bracket closes at index 4, so the host is the 3 characters from index
        // 1 and the port starts at index 6. With nothing after the colon the port is empty, and
        // ReadPort refuses it.
        host = text.substr(1, close - 1);
        if (close + 1 >= text.size() || text[close + 1] != ':') {
            reason = "'" + std::string(text) + "' has no port after the bracket: " + kForm;
            return false;
        }
        port = text.substr(close + 2);
        // An empty host is let through here so that "[]:80" gets the clearer message about a
        // missing host.
        if (!host.empty() && host.find(':') == std::string_view::npos) {
            reason = "'" + std::string(text) + "': brackets are for IPv6 addresses only: " + kForm;
            return false;
        }
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            reason = "'" + std::string(text) + "' has no port: " + kForm;
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // The characters are checked first so that a pasted URL, which holds both a colon and
        // slashes, is told of its bad characters below and not advised to use brackets.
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
    address.Host = std::string(host);
    address.Port = number;
    return true;
}

std::string FormatAddress(const Address& address)
{
    const std::string port = std::to_string(address.Port);
    // Only an IPv6 host can hold a colon after ParseAddress, so the brackets return exactly where
    // parsing needs them.
    if (address.Host.find(':') != std::string::npos)
        return "[" + address.Host + "]:" + port;
    return address.Host + ":" + port;
}

}  // namespace netport
