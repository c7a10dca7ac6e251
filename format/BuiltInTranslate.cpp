// Code page 1251 to code page 866, as a table made when the driver is compiled.
#include "format/BuiltInTranslate.h"

#include <array>

namespace format {
namespace {

struct Exchange {
    std::uint8_t From;  // code page 1251
    std::uint8_t To;    // code page 866
};

// The characters outside the two letter blocks.  The Belarusian/Ukrainian I and i (178, 179)
// have no place of their own in 866 and become the Latin letters I and i.
constexpr std::array<Exchange, 11> kSingles = {{
    {168, 240},  // capital IO
    {184, 241},  // small io
    {170, 242},  // capital Ukrainian IE
    {186, 243},  // small Ukrainian ie
    {175, 244},  // capital YI
    {191, 245},  // small yi
    {161, 246},  // capital short U
    {162, 247},  // small short u
    {178, 73},   // capital Byelorussian-Ukrainian I -> Latin I
    {179, 105},  // small Byelorussian-Ukrainian i -> Latin i
    {185, 252},  // numero sign
}};

constexpr std::uint8_t kCapitalA = 192;    // 1251: the letters A..ya from here to 255
constexpr std::uint8_t kSmallEr = 240;      // 1251: small er, where the second block starts
constexpr std::uint8_t kFirstBlockShift = 64;   // 192..239 -> 128..175
constexpr std::uint8_t kSecondBlockShift = 16;  // 240..255 -> 224..239

constexpr std::array<std::uint8_t, 256> MakeTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        table[static_cast<std::size_t>(byte)] = b >= kSmallEr    ? static_cast<std::uint8_t>(b - kSecondBlockShift)
                                                : b >= kCapitalA ? static_cast<std::uint8_t>(b - kFirstBlockShift)
                                                                 : b;
    }
    for (const Exchange& exchange : kSingles)
        table[exchange.From] = exchange.To;
    return table;
}

constexpr std::array<std::uint8_t, 256> kTable = MakeTable();

}  // namespace

std::uint8_t BuiltInTranslate(std::uint8_t byte) { return kTable[byte]; }

}  // namespace format
