// The rule of the printer's two character sets, platform-free: how a device fills them from
// its six character-set parameters and how it translates a text byte with one of them.  One
// rule for the device's own translation (driver/Translation.cpp) and slipctl's reading of a
// parameter file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "format/CharacterSet.h"

namespace format {

using CharacterSetPair = std::array<tCharacterSet, 2>;

// One character-set parameter, 0 to 5 counted from the first (select, from, to of set 0, then
// of set 1): true with its decoded bytes when it is present.
using CharacterSetParameter = std::function<bool(std::int32_t offset, std::string& bytes)>;

// Fills each set's SelectSequence, FromChars and ToChars from its three parameters, each cut to
// its field's capacity; a list that is present switches its set off the code page, an absent
// parameter leaves its field as it was.  Set 0 goes back to the code page when its two lists
// differ in length (set 1 is not checked: a byte without a replacement becomes 0).
void LoadCharacterSets(CharacterSetPair& sets, const CharacterSetParameter& parameter);

// A text byte as the printer receives it through the set: the built-in code-page conversion or
// the set's lists; 0 means the byte is dropped.  A printable byte (above 32) never becomes a
// control code: it is sent as '_' instead.
std::uint8_t TranslateTextByte(const tCharacterSet& set, std::uint8_t byte);

}  // namespace format
