// Integer arguments and hexadecimal byte text.
#include "format/Commands.h"

#include <cstddef>

namespace format {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsHexSeparator(char c) { return c == ' ' || c == '$' || c == ',' || c == ';' || c == 'H' || c == 'h'; }
// '$' is left out, so in "1$2" the '1' is paired with '$', which is no digit, and decoding stops
// there.
bool EndsOneDigitValue(char c) { return c == ' ' || c == ',' || c == ';' || c == 'H' || c == 'h'; }

// Negates in unsigned arithmetic, which wraps: the magnitude 0x80000000 with a minus gives
// 0x80000000 again, that is -2147483648, where negating a signed value would overflow.
std::int32_t FromPattern(std::uint32_t pattern, bool negative)
{
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
}

}  // namespace

bool ReadIntegerArgument(std::string_view text, std::int32_t& out)
{
    // Set before any check, so each refusal below leaves 0; digits collect in value and reach out
    // only at the end.
    out = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches an empty text, blanks alone, and a sign or prefix with no digit after it, such as
    // "-" or "$".
    if (i == n)
        return false;

    // Hexadecimal digits make a 32-bit pattern; decimal ones a magnitude that must fit with
    // its sign.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    const std::uint64_t radix = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0 || static_cast<std::uint64_t>(digit) >= radix)
            return false;
        value = value * radix + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit sum cannot overflow.
        if (value > limit)
            return false;
    }
    // A minus also applies to a hexadecimal pattern: "-$FFFFFFFF" gives 1.
    out = FromPattern(static_cast<std::uint32_t>(value), negative);
    return true;
}

std::string DecodeHexText(std::string_view text)
{
    std::string out;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (IsHexSeparator(text[i])) {
            i += 1;
            continue;
        }
        if (text[i] == '0' && i + 1 < n && text[i + 1] == 'x') {
            i += 2;
            continue;
        }
        // Decides between one and two digits before reading text[i + 1], which does not exist for
        // the last character.
        const bool oneDigit = i + 1 == n || EndsOneDigitValue(text[i + 1]);
        const int high = HexValue(text[i]);
        const int low = oneDigit ? 0 : HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        // "4,1B" gives the bytes 04 and 1B.
        out.push_back(static_cast<char>(oneDigit ? high : high * 16 + low));
        // Also steps over the character that ended a one-digit value.
        i += 2;
    }
    return out;
}

}  // namespace format
