// Slips shared by the tests: the sample slip and focused ones, built from the command names.
#pragma once

#include <string>

#include "tools/slipview/EscPosCommands.h"

namespace slipview::testslips {

// The on and off times of the drawer pulse the driver sends, in units of 2 ms.
constexpr unsigned kPulseOnTime = 0x30;
constexpr unsigned kPulseOffTime = 0xEF;

inline std::string Esc(char code, std::string args = "")
{
    return std::string(1, static_cast<char>(kEsc)) + code + args;
}
inline std::string Byte(unsigned b) { return std::string(1, static_cast<char>(b)); }
inline std::string PrintMode(unsigned n) { return Esc(kPrintMode, Byte(n)); }
inline std::string EndOfForm(unsigned f)
{
    return Esc(kEndOfFormLead, Byte(f)) + Byte(kFormFeed) + Esc(kEndOfFormTail);
}
inline std::string Pulse(unsigned m)
{
    return Esc(kPulse, Byte(m) + Byte(kPulseOnTime) + Byte(kPulseOffTime));
}
inline const std::string kCrLf = "\r\n";

// What the driver sends for the sample print buffer with no configuration.
inline std::string SampleSlip()
{
    return PrintMode(0x01) + "AB" + kCrLf + PrintMode(0x21) + "C" + kCrLf +
           Esc(kPrintAndFeed, Byte(2)) + EndOfForm(0);
}

}  // namespace slipview::testslips
