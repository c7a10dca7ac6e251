// Port drivers in words: which COM port a SERIAL.DLL port word names, and what a port
// driver's open answered (hostenv/ports/serial/README.md lists SERIAL.DLL's answers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slipctl {

// The library is SERIAL.DLL (any letter case, with or without a folder).
bool IsSerialLibrary(std::string_view library);

// "COM1" for a port word whose low byte is 0.
std::string SerialPortName(std::uint32_t portWord);

// What the open function of library answered for the port word at the line speed, in words:
// "opened (handle 0)", "the port is in use ...", ...
std::string DescribeOpenAnswer(std::string_view library, std::uint32_t portWord, std::uint32_t lineSpeed,
                               std::int32_t answer);

}  // namespace slipctl
