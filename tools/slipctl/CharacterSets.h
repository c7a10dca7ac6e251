// The printer's two character sets as the driver sets them up from parameters 3 to 8, and the
// translation of one text byte with them (the driver's rule, driver/Translation.cpp, on the
// built-in code page 1251 to 866 conversion of driver/BuiltInTranslate.h).
#pragma once

#include <cstdint>
#include <string>

namespace slipctl {

struct CharacterSet {
    bool UseCodePage = false;  // translate with the built-in conversion, else with the lists
    std::string Select;        // what selects the set (at most 25 bytes)
    std::string From;          // bytes to exchange (at most 127) ...
    std::string To;            // ... for the bytes at the same place (at most 127)
};

struct CharacterSets {
    CharacterSet Set[2];
};

// The sets with no parameter given: set 0 on the code page, set 1 leaving every byte alone.
CharacterSets DefaultCharacterSets();

// The sets from decoded parameters 3 to 8 (null: the parameter is absent): set 0's lists count
// only when both decode to the same length, else set 0 stays on the code page.
CharacterSets CharacterSetsFrom(const std::string* const parameters[6]);

// A text byte as the printer receives it through the set; 0 means the driver drops it.
std::uint8_t Translate(const CharacterSet& set, std::uint8_t byte);

constexpr std::size_t kSelectCapacity = 25;
constexpr std::size_t kListCapacity = 127;

}  // namespace slipctl
