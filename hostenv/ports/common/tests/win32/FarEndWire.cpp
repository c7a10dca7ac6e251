// The far ends' wire codec.  Platform-free.
#include "hostenv/ports/common/tests/win32/FarEndWire.h"

namespace portdriver::testing {

// Turns bytes into hexadecimal text, high digit first, and back again, so 0x1B becomes "1b".
std::string ToHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

Bytes FromHex(const std::string& text)
{
    Bytes bytes;
    // Comparing i + 1 with the size avoids size() - 1, which would wrap round for empty text.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace portdriver::testing
