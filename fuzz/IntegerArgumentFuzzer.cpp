// libFuzzer target: ReadIntegerArgument on any text, against a reference made of the C
// library's conversion.  An invalid text gives 0, and a valid value written in decimal reads
// back as itself.
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/Commands.h"

namespace {

// The same notation, read with strtoull: blanks, a sign, a prefix, then digits only.
bool Reference(std::string_view text, std::int32_t& out)
{
    // Set first, so that every early return leaves 0, the value an invalid text has to give.
    out = 0;
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // The sign is already consumed, so "-$10" reads as -16. The bounds test is needed because the
    // sign may have been the last character.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        i += 1;
    } else if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
        base = 16;
        i += 2;
    }
    // strtoull needs a terminated string, which a view into the fuzzer's data is not.
    const std::string digits(text.substr(i));
    if (digits.empty())
        return false;
    // Checked beforehand because strtoull is more lenient: it skips blanks, takes a sign or a
    // second "0x", and stops quietly at the first bad character.
    for (const char c : digits)
        if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(c)) : !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // look like a new one.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
    if (errno == ERANGE)
        return false;
    // Hexadecimal may use all 32 bits with either sign. Decimal ends at 2147483647, or at
    // 2147483648 after a minus.
    const unsigned long long limit = base == 16 ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (value > limit)
        return false;
    const auto pattern = static_cast<std::uint32_t>(value);
    // Negating as unsigned avoids signed overflow: "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
    out = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    return true;
}

[[noreturn]] void Fail(const char* what, std::string_view text)
{
    std::fprintf(stderr, "integer fuzzer: %s for \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A nonzero start value reveals a reader that leaves its output unwritten for an invalid text,
    // where 0 is expected.
    std::int32_t value = 777;
    const bool valid = format::ReadIntegerArgument(text, value);
    std::int32_t expected = 0;
    if (valid != Reference(text, expected))
        Fail("validity differs from the reference", text);
    if (value != expected)
        Fail("value differs from the reference", text);
    if (valid) {
        const std::string decimal = std::to_string(value);
        std::int32_t again = 0;
        if (!format::ReadIntegerArgument(decimal, again) || again != value)
            Fail("the decimal form does not read back", text);
    }
    return 0;
}
