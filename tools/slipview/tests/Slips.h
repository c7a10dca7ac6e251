// Slips shared by the tests: the sample slip and focused ones, built from the command names.
#pragma once

#include <string>

#include "model/EpsonCommands.h"

namespace slipview::testslips {

namespace sp = model::sp298;

inline std::string Esc(char code, std::string args = "")
{
    return std::string(1, static_cast<char>(sp::kEsc)) + code + args;
}
inline std::string Byte(unsigned b) { return std::string(1, static_cast<char>(b)); }
inline std::string PrintMode(unsigned n) { return Esc(sp::kPrintMode, Byte(n)); }
inline std::string EndOfForm(unsigned f)
{
    return Esc(sp::kEndOfFormLead, Byte(f)) + Byte(sp::kFormFeed) + Esc(sp::kEndOfFormTail);
}
inline std::string Pulse(unsigned m)
{
    return Esc(sp::kPulse, Byte(m) + Byte(sp::kPulseOnTime) + Byte(sp::kPulseOffTime));
}
inline const std::string kCrLf = "\r\n";

// What the driver sends for the sample print buffer with no configuration.
inline std::string SampleSlip()
{
    return PrintMode(0x01) + "AB" + kCrLf + PrintMode(0x21) + "C" + kCrLf +
           Esc(sp::kPrintAndFeed, Byte(2)) + EndOfForm(0);
}

}  // namespace slipview::testslips
