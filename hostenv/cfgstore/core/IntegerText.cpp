// Reading integers of the parameter file.
#include "hostenv/cfgstore/core/IntegerText.h"

namespace cfgstore {
namespace {

// Letters get their hexadecimal value first and the base then decides: 'b' is 11, which base 16
// accepts and base 10 turns into -1.
int DigitValue(char c, unsigned base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

}  // namespace

IntegerRead ReadInteger(std::string_view text, std::int32_t& value)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    // A prefix counts only when something follows it. A bare "0x" or "$" stays decimal and ends as
    // NotInteger at its letter or dollar sign.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return IntegerRead::NotInteger;

    constexpr std::uint64_t kPositiveLimit = 0xFFFFFFFFull;
    constexpr std::uint64_t kNegativeLimit = 0x80000000ull;
    std::uint64_t magnitude = 0;
    bool tooLarge = false;
    for (const char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return IntegerRead::NotInteger;
        // Once past the limit the magnitude stops growing, so 64 bits cannot overflow however long
        // the text is. The loop still checks the remaining characters: "99999999999x" is
        // NotInteger, not OutOfRange.
        if (!tooLarge) {
            magnitude = magnitude * base + static_cast<unsigned>(digit);
            tooLarge = magnitude > kPositiveLimit;
        }
    }
    if (tooLarge || (negative && magnitude > kNegativeLimit))
        return IntegerRead::OutOfRange;
    // Both "4294967295" and "-1" end as the pattern 0xFFFFFFFF and give -1. The caller's value is
    // written only on this successful path.
    const std::uint32_t bits = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude))
                                        : static_cast<std::uint32_t>(magnitude);
    value = static_cast<std::int32_t>(bits);
    return IntegerRead::Integer;
}

}  // namespace cfgstore
