// netport.ini read from text: sections, keys, comments, and each line it cannot read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "hostenv/ports/net/core/PortFile.h"

namespace netport {
namespace {

// Hands small netport.ini texts to ParsePortFile and checks the three things it gives back: the
// ports by number, the faults with their line numbers and reasons, and the problem of an encoding
// it does not read. A bad line costs that line alone, so the tests look at the faults and at the
// ports that remain side by side. The faults come in line order, even those that can be known no
// sooner than the end of the text. The last test reads the sample file from the source folder, so
// the sample and its expected values must change together.
TEST(PortFileTest, ReadsEveryPortWithItsAddressAndTimeouts)
{
    // Line ends of both kinds are mixed here, and keys differ in case and in the blanks inside
    // them. The three bytes in front are the UTF-8 byte order mark: if they were kept, the first
    // line would no longer begin with '#' and would not read as a comment.
    const PortFile file = ParsePortFile(
        "\xEF\xBB\xBF# printers on the network\r\n"
        "[port 0]\r\n"
        "address = 192.168.1.50:9100\r\n"
        "\n"
        "  [Port   7]   ; the kitchen\n"
        "\tADDRESS\t=\t[fe80::1]:9100   # IPv6\n"
        "Connect  Timeout = 250\n"
        "write timeout=600000\n"
        "; a comment\n"
        "[port 255]\n"
        "address = printer.example:9100 ;a comment after a blank\n");
    // The text after << is evaluated when the check fails, which is when a fault exists, so
    // front() is not called on an empty list.
    EXPECT_TRUE(file.Faults.empty()) << file.Faults.front().Line << ": " << file.Faults.front().Reason;
    ASSERT_EQ(file.Ports.size(), 3u);

    const PortEntry& first = file.Ports.at(0);
    EXPECT_EQ(FormatAddress(first.Target), "192.168.1.50:9100");
    // The section of port 0 names no timeouts, so both come from the defaults.
    EXPECT_EQ(first.ConnectTimeoutMs, kDefaultConnectTimeoutMs);
    EXPECT_EQ(first.WriteTimeoutMs, kDefaultWriteTimeoutMs);

    const PortEntry& seventh = file.Ports.at(7);
    EXPECT_EQ(FormatAddress(seventh.Target), "[fe80::1]:9100");
    EXPECT_EQ(seventh.ConnectTimeoutMs, 250u);
    // 600000 is the largest number of milliseconds accepted; the fault table below has 600001
    // refused.
    EXPECT_EQ(seventh.WriteTimeoutMs, 600000u);

    EXPECT_EQ(FormatAddress(file.Ports.at(255).Target), "printer.example:9100");
}

TEST(PortFileTest, ACommentNeedsABlankBeforeIt)
{
    // Without a blank before it the ';' belongs to the value, so the text after the colon is
    // "9100;x", which is no number.
    const PortFile file = ParsePortFile("[port 1]\naddress = printer.example:9100;x\n");
    ASSERT_EQ(file.Faults.size(), 2u);
    EXPECT_EQ(file.Faults[0].Line, 1);  // and so the port has no address
    EXPECT_EQ(file.Faults[1].Line, 2);
    EXPECT_NE(file.Faults[1].Reason.find("the port must be a number"), std::string::npos) << file.Faults[1].Reason;
}

TEST(PortFileTest, AQuotedValueIsReadBetweenItsQuotes)
{
    // The comment after the closing quote is dropped, and the address is what stands between the
    // quotes. Port 2 has no closing quote, so it gets no address either, and that fault comes
    // before the one checked at index 1.
    const PortFile file = ParsePortFile("[port 1]\naddress = \"printer.example:9100\"  # the till\n"
                                        "[port 2]\naddress = \"printer.example:9100\n");
    ASSERT_EQ(file.Ports.count(1), 1u);
    EXPECT_EQ(FormatAddress(file.Ports.at(1).Target), "printer.example:9100");
    ASSERT_EQ(file.Faults.size(), 2u);
    EXPECT_EQ(file.Faults[1].Line, 4);
    EXPECT_EQ(file.Faults[1].Reason, "address: closing quote missing");
}

TEST(PortFileTest, AFileInUtf16IsOneProblemAndNoLines)
{
    std::string text = "\xFF\xFE";
    // Each ASCII character becomes two bytes, the character and then a zero: '[' is 0x5B 0x00. The
    // text is built up in a std::string because one made from a plain literal would end at its
    // first zero byte.
    for (const char c : std::string("[port 0]\r\naddress = 10.0.0.5:9100\r\n")) {
        text += c;
        text += '\0';
    }
    const PortFile file = ParsePortFile(text);
    EXPECT_NE(file.EncodingProblem.find("UTF-16 (little-endian, with a byte order mark): save it as ANSI or UTF-8"),
              std::string::npos)
        << file.EncodingProblem;
    // The zero bytes would otherwise bring a complaint for each line, and the one message that
    // tells the user what to do would be lost among them.
    EXPECT_TRUE(file.Faults.empty()) << "no line by line complaint";
    EXPECT_TRUE(file.Ports.empty());
}

TEST(PortFileTest, SectionsOfOnePortAddUp)
{
    // The second [port 3] goes on with the entry the first one began: it adds the write timeout
    // and leaves the address a:1 as it was.
    const PortFile file =
        ParsePortFile("[port 3]\naddress = a:1\n[port 4]\naddress = b:2\n[port 3]\nwrite timeout = 5\n");
    EXPECT_TRUE(file.Faults.empty());
    EXPECT_EQ(FormatAddress(file.Ports.at(3).Target), "a:1");
    EXPECT_EQ(file.Ports.at(3).WriteTimeoutMs, 5u);
    EXPECT_EQ(FormatAddress(file.Ports.at(4).Target), "b:2");
}

TEST(PortFileTest, ProtocolAndStatusDefaultToRawAndNone)
{
    // Port 0 leaves out both keys, port 1 sets both, and port 2 writes the defaults out. Keys and
    // their values are read without regard to case, as RFC2217 and None show.
    const PortFile file = ParsePortFile(
        "[port 0]\naddress = a:1\n"
        "[port 1]\naddress = b:2\nProtocol = RFC2217\nstatus = dle-eot   ; the printer's own status\n"
        "[port 2]\naddress = c:3\nprotocol = raw\nSTATUS = None\n");
    EXPECT_TRUE(file.Faults.empty()) << file.Faults.front().Reason;
    EXPECT_EQ(file.Ports.at(0).Protocol, LineProtocol::Raw);
    EXPECT_EQ(file.Ports.at(0).Status, StatusRequests::None);
    EXPECT_EQ(file.Ports.at(1).Protocol, LineProtocol::Rfc2217);
    EXPECT_EQ(file.Ports.at(1).Status, StatusRequests::DleEot);
    EXPECT_EQ(file.Ports.at(2).Protocol, LineProtocol::Raw);
    EXPECT_EQ(file.Ports.at(2).Status, StatusRequests::None);
}

TEST(PortFileTest, EachLineItCannotReadIsAFaultWithItsReasonAndTheRestCounts)
{
    struct Row {
        const char* Line;    // the second line of a [port 0] section that has an address
        const char* Reason;  // a part of the reason
    };
    // Each row must give exactly one fault. So a refused header such as "[port 1] address = a:1"
    // does not also bring a complaint that port 1 has no address, and the line ending in \x01 is
    // not also reported as a second address. 0 and 600001 lie just outside the allowed range.
    const Row rows[] = {
        {"adress = a:1", "unknown key 'adress' (address, connect timeout, write timeout, protocol, status)"},
        {"address a:1", "no '='"},
        {"address = a:1", "address given again for port 0 (the one of line 2 stays)"},
        {"connect timeout = 0", "is no number of milliseconds from 1 to 600000"},
        {"connect timeout = 600001", "is no number of milliseconds from 1 to 600000"},
        {"write timeout = 1s", "is no number of milliseconds"},
        {"write timeout = -5", "is no number of milliseconds"},
        {"write timeout =", "is no number of milliseconds"},
        {"[port 256]", "no section of this file: write [port N] with N from 0 to 255"},
        {"[printer 1]", "no section of this file"},
        {"[port]", "no section of this file"},
        {"[port 1", "section header without ']'"},
        {"[port 1] address = a:1", "text after the section header"},
        {"address = a:1\x01", "control character"},
        {"\x7F", "control character"},
        {"protocol = telnet", "protocol 'telnet' is neither raw nor rfc2217"},
        {"protocol =", "is neither raw nor rfc2217"},
        {"status = asb", "status 'asb' is neither none nor dle-eot"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Line);
        const PortFile file = ParsePortFile(std::string("[port 0]\naddress = good:9100\n") + row.Line + "\n");
        // A failed ASSERT leaves the whole test, so the rows after it are not tried.
        ASSERT_EQ(file.Faults.size(), 1u);
        EXPECT_EQ(file.Faults[0].Line, 3);
        EXPECT_NE(file.Faults[0].Reason.find(row.Reason), std::string::npos) << file.Faults[0].Reason;
        ASSERT_EQ(file.Ports.count(0), 1u) << "the port's good lines still count";
        EXPECT_EQ(FormatAddress(file.Ports.at(0).Target), "good:9100");
    }
}

TEST(PortFileTest, EntriesOutsideASectionAndPortsWithoutAddressAreFaults)
{
    const PortFile file = ParsePortFile(
        "address = a:1\n"        // 1: before any section
        "[port 2]\n"             // 2: no address anywhere for port 2
        "write timeout = 100\n"
        "[oops]\n"               // 4: not a section; what follows belongs to none
        "address = b:2\n"        // 5
        "[port 9]\naddress = c:3\n");
    ASSERT_EQ(file.Faults.size(), 4u);
    EXPECT_EQ(file.Faults[0].Line, 1);
    EXPECT_NE(file.Faults[0].Reason.find("outside a section"), std::string::npos);
    EXPECT_EQ(file.Faults[1].Line, 2);
    EXPECT_NE(file.Faults[1].Reason.find("[port 2] has no address"), std::string::npos);
    EXPECT_EQ(file.Faults[2].Line, 4);
    EXPECT_EQ(file.Faults[3].Line, 5);
    // Port 2 has a good write timeout but no address, and a port without an address is left out of
    // Ports.
    EXPECT_EQ(file.Ports.size(), 1u);
    EXPECT_EQ(file.Ports.count(9), 1u);
}

TEST(PortFileTest, LongLinesAndEmptyFiles)
{
    EXPECT_TRUE(ParsePortFile("").Ports.empty());
    EXPECT_TRUE(ParsePortFile("").Faults.empty());
    // '#' and kMaxLineLength - 1 letters make a line of exactly the longest length; one letter
    // more, as below, is a fault even in a comment, and the lines after it are still read.
    const std::string comment = "#" + std::string(kMaxLineLength - 1, 'x');
    EXPECT_TRUE(ParsePortFile(comment).Faults.empty()) << "a line of the longest length is read";
    const PortFile file = ParsePortFile(comment + "x\n[port 0]\naddress = a:1");
    ASSERT_EQ(file.Faults.size(), 1u);
    EXPECT_NE(file.Faults[0].Reason.find("longer than 4096"), std::string::npos);
    EXPECT_EQ(file.Ports.count(0), 1u) << "the last line needs no line end";
}

TEST(PortFileTest, TheSampleOfTheReleasePackageReadsWithoutAFault)
{
    // Binary mode hands over the line ends as they are stored; text mode on Windows would turn CR
    // LF into LF before the parser sees them.
    std::ifstream file(std::string(SP298_SOURCE_DIR) + "/packaging/netport.ini", std::ios::binary);
    ASSERT_TRUE(file) << "packaging/netport.ini";
    std::ostringstream text;
    text << file.rdbuf();
    const PortFile sample = ParsePortFile(text.str());
    // Names each fault by line before the count below can end the test.
    for (const LineFault& fault : sample.Faults)
        ADD_FAILURE() << "line " << fault.Line << ": " << fault.Reason;
    ASSERT_EQ(sample.Ports.size(), 5u);
    EXPECT_EQ(FormatAddress(sample.Ports.at(0).Target), "192.168.1.50:9100");
    EXPECT_EQ(sample.Ports.at(0).Protocol, LineProtocol::Raw);
    EXPECT_EQ(sample.Ports.at(1).ConnectTimeoutMs, 5000u);
    EXPECT_EQ(sample.Ports.at(1).Status, StatusRequests::DleEot);
    EXPECT_EQ(sample.Ports.at(4).Protocol, LineProtocol::Rfc2217);
    EXPECT_EQ(FormatAddress(sample.Ports.at(3).Target), "[fe80::1]:9100");
}

}  // namespace
}  // namespace netport
