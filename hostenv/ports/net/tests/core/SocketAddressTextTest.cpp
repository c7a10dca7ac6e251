// Peer addresses as text.
#include <gtest/gtest.h>

#include <vector>

#include "hostenv/ports/net/core/SocketAddressText.h"

namespace netport {
namespace {

// Turns raw address bytes, in network order, into text and compares it with the expected form. The
// number of bytes alone selects the family: 4 give dotted decimals, 16 give IPv6, and 15 give an
// empty string. The first test covers the bare address, the second the address with its port.
TEST(SocketAddressTextTest, WritesIpv4AndIpv6InTheirRecommendedForms)
{
    struct Row {
        std::vector<std::uint8_t> Bytes;
        const char* Expected;
    };
    // The IPv6 rows follow RFC 5952 section 4: https://www.rfc-editor.org/rfc/rfc5952#section-4
    const Row rows[] = {
        {{192, 168, 1, 50}, "192.168.1.50"},
        {{0, 0, 0, 0}, "0.0.0.0"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:db8::1"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, "2001:db8:0:1:1:1:1:1"},  // one zero group stays
        {{0x20, 0x01, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:0:0:1::1"},  // the longer run
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "2001:db8::1:0:0:1"},  // the first of equal runs
        {{0x20, 0x01, 0x0D, 0xB8, 0xAB, 0xCD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "2001:db8:abcd::"},
        {std::vector<std::uint8_t>(15, 0), ""},  // no address of any family
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {std::vector<std::uint8_t>(16, 0), "::"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 0, 2, 1}, "::ffff:192.0.2.1"},
        {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "fe80::1"},
    };
    // In 2001:0:0:1::1 the zero runs are two and three groups long, so the second is shortened; in
    // 2001:db8::1:0:0:1 both are two long, so the first is.
    for (const Row& row : rows)
        EXPECT_EQ(FormatIpAddress(row.Bytes.data(), row.Bytes.size()), row.Expected);
}

TEST(SocketAddressTextTest, EndpointsPutIpv6InBrackets)
{
    const std::uint8_t v4[] = {127, 0, 0, 1};
    const std::uint8_t v6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(FormatEndpoint(v4, sizeof v4, 9100), "127.0.0.1:9100");
    // Without the brackets the port would read as one more group of the address. 65535 is the
    // highest port there is.
    EXPECT_EQ(FormatEndpoint(v6, sizeof v6, 65535), "[::1]:65535");
}

}  // namespace
}  // namespace netport
