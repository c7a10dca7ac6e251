// The far ends' wire codec: bytes as the control socket of farend.py carries them, two
// lowercase hexadecimal digits a byte (the tests compare bytes in the same notation, so that a
// failure shows them).  Platform-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace portdriver::testing {

using Bytes = std::vector<std::uint8_t>;

// "1b40ff" for {0x1B, 0x40, 0xFF}.
std::string ToHex(const Bytes& bytes);
// The bytes of "1b40ff"; a last digit without its pair is dropped.
Bytes FromHex(const std::string& text);

}  // namespace portdriver::testing
