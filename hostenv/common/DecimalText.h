// Reading a whole number written in decimal digits, as the host libraries' text files, their
// environment settings and the tools' and test programs' command lines write it.  The readers
// differ in what they let stand before the digits and in how many digits they read; each
// names that in a DecimalForm.  Platform-free and header-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace hostenv {

// What a decimal number may look like besides its digits.
struct DecimalForm {
    bool Minus = false;  // a '-' before the digits
    bool Plus = false;   // a '+' before the digits
    // The most digits read (leading zeros count); a longer number is not read.
    std::size_t MaxDigits = std::numeric_limits<std::size_t>::max();
};

// The number text writes, as Int, within [low, high]: an optional sign as form allows, then one
// or more decimal digits and nothing else (no blanks, no prefix).  None for any other text, a
// number outside the range, or one beyond what 64 bits hold.
template <class Int>
constexpr std::optional<Int> ReadDecimal(std::string_view text, Int low, Int high, DecimalForm form = {}) noexcept
{
    static_assert(std::is_integral_v<Int> && sizeof(Int) <= sizeof(std::uint64_t), "a whole number of 64 bits at most");
    bool negative = false;
    if (!text.empty() && ((text.front() == '-' && form.Minus) || (text.front() == '+' && form.Plus))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > form.MaxDigits)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if constexpr (std::is_signed_v<Int>) {
        constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (magnitude > kLargest + (negative ? 1u : 0u))
            return std::nullopt;
        const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude - 1) - 1 : static_cast<std::int64_t>(magnitude);
        if (value < low || value > high)
            return std::nullopt;
        return static_cast<Int>(value);
    } else {
        if ((negative && magnitude != 0) || magnitude < low || magnitude > high)
            return std::nullopt;
        return static_cast<Int>(magnitude);
    }
}

}  // namespace hostenv
