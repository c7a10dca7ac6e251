// IP addresses as text.  Platform-free.
#include "hostenv/ports/net/core/SocketAddressText.h"

#include <cstdio>

namespace netport {

namespace {

// Writes raw address bytes as text, with a port if wanted. FormatEndpoint builds on
// FormatIpAddress, which picks Dotted or Ipv6 by the byte count alone; both helpers read their
// full 4 or 16 bytes unchecked.
std::string Dotted(const std::uint8_t* bytes)
{
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

std::string Ipv6(const std::uint8_t* bytes)
{
    std::uint16_t groups[8];
    // The high byte comes first: 0xFE, 0x80 gives the group 0xFE80.
    for (int i = 0; i < 8; ++i)
        groups[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    // ::ffff:a.b.c.d, an IPv4 address mapped into IPv6
    bool mapped = groups[5] == 0xFFFF;
    for (int i = 0; i < 5; ++i)
        mapped = mapped && groups[i] == 0;
    if (mapped)
        return "::ffff:" + Dotted(bytes + 12);
    // The longest run of zero groups, the first of equal ones, if at least two long.
    int bestStart = -1;
    int bestLength = 0;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        // Strictly longer, so the first of equal runs wins: 2001:db8:0:0:1:0:0:1 becomes
        // "2001:db8::1:0:0:1".
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    if (bestLength < 2)
        bestStart = -1;
    std::string text;
    char group[8];
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += "::";
            i += bestLength - 1;
            continue;
        }
        // The "::" already separates, so the group after it gets no colon of its own.
        if (!text.empty() && text.back() != ':')
            text += ':';
        std::snprintf(group, sizeof group, "%x", static_cast<unsigned>(groups[i]));
        text += group;
    }
    return text;
}

}  // namespace

std::string FormatIpAddress(const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr)
        return std::string();
    if (length == 4)
        return Dotted(bytes);
    if (length == 16)
        return Ipv6(bytes);
    return std::string();
}

std::string FormatEndpoint(const std::uint8_t* bytes, std::size_t length, std::uint16_t port)
{
    const std::string address = FormatIpAddress(bytes, length);
    // Without brackets the port would read as one more group: "fe80::1:9100".
    return (length == 16 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace netport
