// A printer's address on the network as netport.ini writes it: HOST:PORT, with an IPv6 address
// in brackets.  Platform-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace netport {

struct Address {
    std::string Host;        // a name, an IPv4 address or an IPv6 address (without brackets)
    std::uint16_t Port = 0;  // 1 to 65535
};

// Reads "192.168.1.50:9100", "printer.example:9100" or "[fe80::1]:9100".  False with reason
// set (what to write instead) when text is no address.
bool ParseAddress(std::string_view text, Address& address, std::string& reason);

// The address as it is written: "[fe80::1]:9100" for a host with a colon.
std::string FormatAddress(const Address& address);

}  // namespace netport
