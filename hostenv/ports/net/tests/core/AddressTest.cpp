// Printer addresses as netport.ini writes them.
#include <gtest/gtest.h>

#include "hostenv/ports/net/core/Address.h"

namespace netport {
namespace {

// Checks ParseAddress and FormatAddress against tables of texts, one test for accepted forms and
// one for refused ones. Each row runs under SCOPED_TRACE, so a failure names the text that caused
// it.
TEST(AddressTest, ReadsHostAndPortInEveryForm)
{
    struct Row {
        const char* Text;
        const char* Host;
        std::uint16_t Port;
        const char* Written;  // FormatAddress of what was read
    };
    // The ports 1 and 65535 are the two ends of the range. The host keeps its letter case, and the
    // brackets are not part of it.
    const Row rows[] = {
        {"192.168.1.50:9100", "192.168.1.50", 9100, "192.168.1.50:9100"},
        {"printer.example:9100", "printer.example", 9100, "printer.example:9100"},
        {"localhost:1", "localhost", 1, "localhost:1"},
        {"[::1]:65535", "::1", 65535, "[::1]:65535"},
        {"[fe80::1%4]:9100", "fe80::1%4", 9100, "[fe80::1%4]:9100"},  // a zone index is the host's business
        {"PRN-01:09100", "PRN-01", 9100, "PRN-01:9100"},               // leading zeros of the port
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        Address address;
        std::string reason;
        // ASSERT ends the test at the first row that is refused, since the checks below would only
        // compare an unfilled address.
        ASSERT_TRUE(ParseAddress(row.Text, address, reason)) << reason;
        EXPECT_EQ(address.Host, row.Host);
        EXPECT_EQ(address.Port, row.Port);
        // What is written may differ from what was read: "PRN-01:09100" comes back as
        // "PRN-01:9100".
        EXPECT_EQ(FormatAddress(address), row.Written);
    }
}

TEST(AddressTest, RefusesWhatIsNoAddressAndSaysWhatToWrite)
{
    struct Row {
        const char* Text;
        const char* Reason;  // a part of the reason
    };
    // 0 and 65536 lie just outside the port range, and "91OO" ends in two letters O. An
    // unbracketed "fe80::1:9100" is refused because its last colon could belong to the address or
    // to the port.
    const Row rows[] = {
        {"", "has no port"},
        {"192.168.1.50", "has no port"},
        {"192.168.1.50:", "the port must be a number from 1 to 65535"},
        {"192.168.1.50:0", "the port must be a number from 1 to 65535"},
        {"192.168.1.50:65536", "the port must be a number from 1 to 65535"},
        {"192.168.1.50:91OO", "the port must be a number from 1 to 65535"},
        {"192.168.1.50:123456", "the port must be a number from 1 to 65535"},
        {":9100", "has no host"},
        {"[]:9100", "has no host"},
        {"fe80::1:9100", "an IPv6 address goes in brackets"},
        {"[fe80::1]", "has no port after the bracket"},
        {"[fe80::1]9100", "has no port after the bracket"},
        {"[fe80::1:9100", "opens a bracket without closing it"},
        {"[printer]:9100", "brackets are for IPv6 addresses only"},
        {"my printer:9100", "a blank or a character no host name has"},
        {"tcp://printer:9100", "a blank or a character no host name has"},
        {"user@printer:9100", "a blank or a character no host name has"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        Address address;
        // A marker value: finding it again after the call shows that a refused text leaves the
        // caller's host as it was.
        address.Host = "untouched";
        std::string reason;
        EXPECT_FALSE(ParseAddress(row.Text, address, reason));
        // Only a part of the reason is compared, so the rest of the wording can change without
        // breaking the row.
        EXPECT_NE(reason.find(row.Reason), std::string::npos) << reason;
        EXPECT_NE(reason.find("HOST:PORT"), std::string::npos) << "the reason shows the form: " << reason;
        EXPECT_EQ(address.Host, "untouched");
    }
}

}  // namespace
}  // namespace netport
