// The printer's two character sets as the driver sets them up from parameters 3 to 8, and the
// translation of one text byte with them: the driver's own rule (format/CharacterSetRule.h, on
// the built-in code page 1251 to 866 conversion of format/BuiltInTranslate.h).
#pragma once

#include <cstdint>
#include <string>

#include "format/CharacterSetRule.h"

namespace slipctl {

// UseCodePage: translate with the built-in conversion, else with FromChars and ToChars;
// SelectSequence: what selects the set.
using CharacterSet = format::tCharacterSet;

struct CharacterSets {
    format::CharacterSetPair Set{};
};

// The sets with no parameter given: set 0 on the code page, set 1 leaving every byte alone.
CharacterSets DefaultCharacterSets();

// The sets from decoded parameters 3 to 8 (null: the parameter is absent): set 0's lists count
// only when both decode to the same length, else set 0 stays on the code page.
CharacterSets CharacterSetsFrom(const std::string* const parameters[6]);

// A text byte as the printer receives it through the set; 0 means the driver drops it.
inline std::uint8_t Translate(const CharacterSet& set, std::uint8_t byte)
{
    return format::TranslateTextByte(set, byte);
}

}  // namespace slipctl
