// Windows code page 1251 (Cyrillic) from Unicode, with a table of its own: no dependency on the
// code pages the system happens to have.
#pragma once

#include <cstdint>

namespace slipctl {

// The code page 1251 byte of a Unicode code point; false when the code page cannot hold it.
bool ToCp1251(char32_t codePoint, std::uint8_t& byte);

}  // namespace slipctl
