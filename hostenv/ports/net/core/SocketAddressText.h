// The text of an IP address and port as the system hands them over (bytes in network order):
// the peer a connection reached.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace netport {

// "192.168.1.50" for 4 bytes; for 16 bytes the IPv6 form of RFC 5952 ("fe80::1", the longest
// run of two or more zero groups as "::", lower-case hex, "::ffff:192.0.2.1" for a mapped IPv4
// address); "" for any other length.
std::string FormatIpAddress(const std::uint8_t* bytes, std::size_t length);
// "192.168.1.50:9100", "[fe80::1]:9100".
std::string FormatEndpoint(const std::uint8_t* bytes, std::size_t length, std::uint16_t port);

}  // namespace netport
