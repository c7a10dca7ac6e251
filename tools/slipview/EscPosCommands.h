// slipview's own table of the ESC/POS bytes it reads: the commands the SP-298 draws (print mode,
// feed, end of form, drawer pulse, control bytes), and those it only names.  The values come
// from the printer's command set, never from the driver's headers, so that a wrong byte in the
// driver shows when slipview reads what the driver sent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace slipview {

struct NamedCommand {
    std::uint8_t Prefix;      // ESC, GS, DLE or 0 for a single control byte
    std::uint8_t Code;
    std::size_t Arguments;    // argument bytes after the code
    const char* Name;
    bool Answered = false;    // a request the printer answers (a StatusRequest event)
};

// The entry for prefix and code, or nullptr.  For a single control byte prefix is 0.
const NamedCommand* FindNamedCommand(std::uint8_t prefix, std::uint8_t code);

// Prefixes and single control bytes.
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kGs = 0x1D;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFormFeed = 0x0C;

// Codes after ESC that the SP-298 draws.
constexpr std::uint8_t kPrintMode = '!';       // ESC ! n
constexpr std::uint8_t kPrintAndFeed = 'd';    // ESC d n
constexpr std::uint8_t kEndOfFormLead = 'F';   // ESC F f, then FF, ESC q
constexpr std::uint8_t kEndOfFormTail = 'q';
constexpr std::uint8_t kPulse = 'p';           // ESC p m t1 t2
constexpr std::uint8_t kInitialize = '@';      // ESC @

// Bits of n in ESC ! n that change the size of the characters.
constexpr std::uint8_t kDoubleWidthBit = 0x20;
constexpr std::uint8_t kDoubleHeightBit = 0x10;

// Codes after GS.
constexpr std::uint8_t kCutCode = 'V';   // GS V m [n]

}  // namespace slipview
