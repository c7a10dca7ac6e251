// Code page 866 (DOS Cyrillic) to UTF-8, for the words about what the printer prints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slipctl {

// The Unicode code point of byte b in code page 866 (ASCII below 0x80).
char32_t Cp866ToCodePoint(std::uint8_t b);

// Appends the UTF-8 form of code point cp to out.
void AppendUtf8(char32_t cp, std::string& out);

// The UTF-8 text of bytes in code page 866.
std::string Cp866ToUtf8(std::string_view bytes);

}  // namespace slipctl
