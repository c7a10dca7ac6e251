// The code page 1251 table and the conversion of a code point to its byte.
#include "tools/slipctl/Cp1251.h"

namespace slipctl {

namespace {

// Code points of bytes 0x80 to 0xBF; 0 marks the one byte (0x98) the code page leaves unused.
// Bytes 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

}  // namespace

bool ToCp1251(char32_t codePoint, std::uint8_t& byte)
{
    if (codePoint < 0x80) {
        byte = static_cast<std::uint8_t>(codePoint);
        return true;
    }
    if (codePoint >= 0x0410 && codePoint <= 0x044F) {
        byte = static_cast<std::uint8_t>(0xC0 + (codePoint - 0x0410));
        return true;
    }
    for (unsigned i = 0; i < 64; ++i)
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == codePoint) {
            byte = static_cast<std::uint8_t>(0x80 + i);
            return true;
        }
    return false;
}

}  // namespace slipctl
