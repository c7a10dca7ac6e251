// slipctl check on netport.ini for the NETPORT.DLL bindings: a file missing where the port
// driver looks, a port without an address, every line the port driver skips with its own
// reason, a file in UTF-16.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/slipctl/NetPortFileCheck.h"

using slipctl::CheckNetPortFile;
using slipctl::FileFinding;
using slipctl::NetBinding;
using slipctl::PortFileSource;

namespace {

// Runs CheckNetPortFile on a list of port bindings and one netport.ini, built in memory by Source,
// and compares all findings as one string. Lines puts the file name first because findings point
// into two files: netport.ini for its own lines, cfgstore.ini for a binding whose printer cannot
// open. The comparison is exact, so the order of the findings counts too.
std::string Lines(const std::vector<FileFinding>& findings)
{
    std::string text;
    for (const FileFinding& finding : findings)
        text += finding.File + ":" + std::to_string(finding.Line) + ": " + finding.Text + "\n";
    return text;
}

// No text together with exists = true stands for a file that is there but cannot be read; exists =
// false stands for a missing one. Path and Why come back word for word in the expected messages.
PortFileSource Source(std::optional<std::string> text, bool exists = true)
{
    PortFileSource source;
    source.Path = "C:\\pos\\netport.ini";
    source.Why = "beside the host program";
    source.Exists = exists;
    source.Text = std::move(text);
    return source;
}

}  // namespace

TEST(NetPortFileCheck, WhatNetportSkipsOrLacksForTheBindings)
{
    // Byte order mark FF FE, then each ASCII character followed by a zero byte, which is
    // little-endian UTF-16: 23 characters make 48 bytes with the mark. The text holds a good
    // address for port 0, so the finding that port 0 has none shows that nothing was read from it.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("[port 0]\naddress = a:1\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Row {
        const char* Why;
        PortFileSource Source;
        std::vector<NetBinding> Bindings;
        const char* Expected;
    };
    // A binding is the line in cfgstore.ini and the port index: {5, 2} is reported as
    // cfgstore.ini:5, net port 2. Findings about netport.ini come before those about the bindings.
    // A file that cannot be read gives one finding for the file and none for the binding, while a
    // missing file is reported at the binding.
    const Row rows[] = {
        {"no binding, no check", Source(std::nullopt, false), {}, ""},
        {"no file where the port driver looks", Source(std::nullopt, false), {{4, 0}},
         "cfgstore.ini:4: port NETPORT.DLL, net port 0: netport: port 0: C:\\pos\\netport.ini does not exist (beside the "
         "host program): the printer does not open\n"},
        {"a misspelt key, so no address",
         Source(std::string("[port 0]\nadress = 10.0.0.5:9100\n")), {{2, 0}},
         "C:\\pos\\netport.ini:1: [port 0] has no address: add a line address = HOST:PORT; NETPORT.DLL skips this line\n"
         "C:\\pos\\netport.ini:2: unknown key 'adress' (address, connect timeout, write timeout, protocol, status); NETPORT.DLL skips "
         "this line\n"
         "cfgstore.ini:2: port NETPORT.DLL, net port 0: netport: port 0: no [port 0] with an address in "
         "C:\\pos\\netport.ini: the printer does not open\n"},
        {"a port of the file that is bound, another that is not", Source(std::string("[port 1]\naddress = a:1\n")),
         {{2, 1}, {5, 2}},
         "cfgstore.ini:5: port NETPORT.DLL, net port 2: netport: port 2: no [port 2] with an address in "
         "C:\\pos\\netport.ini: the printer does not open\n"},
        {"a file that cannot be read", Source(std::nullopt), {{2, 1}},
         "C:\\pos\\netport.ini:0: cannot be read: NETPORT.DLL reads no port from it\n"},
        {"a file in UTF-16", Source(utf16), {{2, 0}},
         "C:\\pos\\netport.ini:0: the file is UTF-16 (little-endian, with a byte order mark): save it as ANSI or UTF-8 "
         "(Notepad: File, Save As, Encoding); NETPORT.DLL reads no port from it\n"
         "cfgstore.ini:2: port NETPORT.DLL, net port 0: netport: port 0: no [port 0] with an address in "
         "C:\\pos\\netport.ini: the printer does not open\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        EXPECT_EQ(Lines(CheckNetPortFile("cfgstore.ini", row.Bindings, row.Source)), row.Expected);
    }
}
