// The character sets and the translation of a text byte.
#include "tools/slipctl/CharacterSets.h"

#include "driver/BuiltInTranslate.h"

namespace slipctl {
namespace {

constexpr std::uint8_t kLastControlCode = 32;  // 32 and below may translate to anything
constexpr std::uint8_t kUnderscore = 95;       // what a printable byte becomes instead of a control code

void Configure(CharacterSet& set, const std::string* select, const std::string* from, const std::string* to)
{
    if (select != nullptr)
        set.Select = select->substr(0, kSelectCapacity);
    if (from != nullptr) {
        set.From = from->substr(0, kListCapacity);
        set.UseCodePage = false;
    }
    if (to != nullptr) {
        set.To = to->substr(0, kListCapacity);
        set.UseCodePage = false;
    }
}

}  // namespace

CharacterSets DefaultCharacterSets()
{
    CharacterSets sets;
    sets.Set[0].UseCodePage = true;
    return sets;
}

CharacterSets CharacterSetsFrom(const std::string* const parameters[6])
{
    CharacterSets sets = DefaultCharacterSets();
    Configure(sets.Set[0], parameters[0], parameters[1], parameters[2]);
    if (sets.Set[0].To.size() != sets.Set[0].From.size())
        sets.Set[0].UseCodePage = true;
    Configure(sets.Set[1], parameters[3], parameters[4], parameters[5]);
    return sets;
}

std::uint8_t Translate(const CharacterSet& set, std::uint8_t byte)
{
    std::uint8_t result = byte;
    if (set.UseCodePage) {
        result = driver::BuiltInTranslate(byte);
    } else {
        const std::size_t position = set.From.find(static_cast<char>(byte));
        if (position != std::string::npos)
            result = position < set.To.size() ? static_cast<std::uint8_t>(set.To[position]) : 0;
    }
    if (byte > kLastControlCode && result < kLastControlCode)
        result = kUnderscore;
    return result;
}

}  // namespace slipctl
