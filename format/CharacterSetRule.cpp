// The character sets' configuration and the translation of a text byte.
#include "format/CharacterSetRule.h"

#include <string_view>

#include "format/BuiltInTranslate.h"

namespace format {
namespace {

constexpr std::uint8_t kLastControlCode = 32;  // 32 and below may translate to anything
constexpr std::uint8_t kUnderscore = 95;       // what a printable byte becomes instead of a control code

void LoadCharacterSet(tCharacterSet& set, std::int32_t first, const CharacterSetParameter& parameter)
{
    std::string bytes;
    if (parameter(first, bytes))
        set.SelectSequence.Store(bytes);
    if (parameter(first + 1, bytes)) {
        set.FromChars.Store(bytes);
        set.UseCodePage = 0;
    }
    if (parameter(first + 2, bytes)) {
        set.ToChars.Store(bytes);
        set.UseCodePage = 0;
    }
}

}  // namespace

void LoadCharacterSets(CharacterSetPair& sets, const CharacterSetParameter& parameter)
{
    tCharacterSet& set0 = sets[0];
    LoadCharacterSet(set0, 0, parameter);
    if (set0.ToChars.Size() != set0.FromChars.Size())
        set0.UseCodePage = 1;
    LoadCharacterSet(sets[1], 3, parameter);
}

std::uint8_t TranslateTextByte(const tCharacterSet& set, std::uint8_t byte)
{
    std::uint8_t result = byte;
    if (set.UseCodePage != 0) {
        result = BuiltInTranslate(byte);
    } else {
        const std::string_view from = set.FromChars.View();
        const std::size_t position = from.find(static_cast<char>(byte));
        if (position != std::string_view::npos) {
            // ToChars may be shorter than FromChars (character set 1 is not checked): a byte
            // without a replacement becomes 0.
            const std::string_view to = set.ToChars.View();
            result = position < to.size() ? static_cast<std::uint8_t>(to[position]) : 0;
        }
    }
    if (byte > kLastControlCode && result < kLastControlCode)
        result = kUnderscore;
    return result;
}

}  // namespace format
