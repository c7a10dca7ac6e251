// Port drivers in words: which COM port a SERIAL.DLL port word names, and what a port driver's
// open answered, in the words of the driver slipctl opened (hostenv/ports/serial/README.md and
// hostenv/ports/net/README.md list SERIAL.DLL's and NETPORT.DLL's answers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slipctl {

// The port drivers whose own open answers slipctl knows.
enum class PortLibrary { Serial, Net, Other };

// SERIAL.DLL or NETPORT.DLL by name (any letter case, with or without a folder), else Other.
PortLibrary PortLibraryOf(std::string_view library);
// The library is SERIAL.DLL.
bool IsSerialLibrary(std::string_view library);

// "COM1" for a port word whose low byte is 0.
std::string SerialPortName(std::uint32_t portWord);
// "net port 3" for a port word whose low byte is 3.
std::string NetPortName(std::uint32_t portWord);
// The port that the port word names for library, in words ("COM1", "net port 3"); "" for a
// port driver slipctl does not know.
std::string PortNameOf(std::string_view library, std::uint32_t portWord);

// What the open function of library answered for the port word at the line speed, in words:
// "answered -3: there is no COM200, ...", "answered -7: ...".  Answers a driver does not give
// itself, and those of other port drivers, get the port-driver interface's words.
std::string DescribeOpenAnswer(std::string_view library, std::uint32_t portWord, std::uint32_t lineSpeed,
                               std::int32_t answer);

}  // namespace slipctl
