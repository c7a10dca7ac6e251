// Bytes as hexadecimal text for tests, "1B 21 01": two upper-case digits a byte, one space
// between bytes; with a limit, the first limit bytes followed by " ..." when there are more.
// Header-only, platform-free: included by path from the native and the Windows trees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The limit that shows every byte.
constexpr std::size_t kEveryByte = static_cast<std::size_t>(-1);

inline std::string HexText(const std::uint8_t* data, std::size_t size, std::size_t limit = kEveryByte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t shown = size < limit ? size : limit;
    std::string text;
    text.reserve(shown * 3 + 4);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += ' ';
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
    }
    if (size > shown)
        text += " ...";
    return text;
}

inline std::string HexText(std::string_view bytes, std::size_t limit = kEveryByte)
{
    return HexText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), limit);
}

inline std::string HexText(const std::vector<std::uint8_t>& bytes, std::size_t limit = kEveryByte)
{
    return HexText(bytes.data(), bytes.size(), limit);
}

}  // namespace testing_support
