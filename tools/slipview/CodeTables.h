// The character code tables of ESC t n, decoded to UTF-8 through the C library's iconv.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace slipview {

// ESC t numbers of the tables slipview knows.
constexpr std::uint8_t kCodeTablePc437 = 0;
constexpr std::uint8_t kCodeTablePc850 = 2;
constexpr std::uint8_t kCodeTableWpc1252 = 16;
constexpr std::uint8_t kCodeTablePc866 = 17;
constexpr std::uint8_t kCodeTablePc852 = 18;
constexpr std::uint8_t kCodeTablePc858 = 19;
constexpr std::uint8_t kCodeTableWpc1251 = 46;
// The SP-298's table at power-on and after ESC @: code page 866.
constexpr std::uint8_t kDefaultCodeTable = kCodeTablePc866;

// The iconv name of table n ("CP437", ...), or nullptr when slipview does not know it.
const char* CodeTableName(std::uint8_t n);

// The UTF-8 text of bytes in table n.  A table slipview does not know reads as the default; a
// byte the table has no character for becomes U+FFFD.
std::string ToUtf8(std::string_view bytes, std::uint8_t n);

// The UTF-8 form of each byte in table n (the default for a table slipview does not know), made
// once per process and kept for its life: look it up once per text run, not per byte.
using Utf8Table = std::array<std::string, 256>;
const Utf8Table& CodeTable(std::uint8_t n);

}  // namespace slipview
