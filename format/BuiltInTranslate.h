// The built-in code-page conversion of text: Windows code page 1251 (Cyrillic) to the
// printer's code page 866.
#pragma once

#include <cstdint>

namespace format {

// 192-239 move down by 64 and 240-255 by 16 (the Cyrillic letters); the letters and signs
// of the table in BuiltInTranslate.cpp take their 866 places; every other byte is unchanged.
std::uint8_t BuiltInTranslate(std::uint8_t byte);

}  // namespace format
