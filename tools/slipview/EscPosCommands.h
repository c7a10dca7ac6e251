// ESC/POS commands the decoder names although the SP-298 model does not draw them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace slipview {

struct NamedCommand {
    std::uint8_t Prefix;      // ESC, GS, DLE or 0 for a single control byte
    std::uint8_t Code;
    std::size_t Arguments;    // argument bytes after the code
    const char* Name;
};

// The entry for prefix and code, or nullptr.  For a single control byte prefix is 0.
const NamedCommand* FindNamedCommand(std::uint8_t prefix, std::uint8_t code);

constexpr std::uint8_t kGs = 0x1D;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kInitialize = '@';
constexpr std::uint8_t kCutCode = 'V';   // GS V m [n]

}  // namespace slipview
