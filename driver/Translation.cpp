// Character translation of text bytes and the character-set configuration.
#include <array>

#include "abi/PString.h"
#include "config/Config.h"
#include "driver/BuiltInTranslate.h"
#include "driver/TDevice.h"
#include "format/Commands.h"

namespace driver {
namespace {

constexpr std::uint8_t kLastControlCode = 32;  // 32 and below may translate to anything
constexpr std::uint8_t kUnderscore = 95;       // what a printable byte becomes instead of a control code

}  // namespace

std::uint8_t TDevice::TranslateChar(std::uint8_t byte)
{
    const format::tCharacterSet& set = CharSets[ActiveCharSet != 0 ? 1 : 0];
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

void TDevice::LoadTranslationTables(std::int32_t first)
{
    format::tCharacterSet& set0 = CharSets[0];
    LoadTranslationTable(first, set0);
    if (set0.ToChars.Size() != set0.FromChars.Size())
        set0.UseCodePage = 1;
    LoadTranslationTable(first + 3, CharSets[1]);
}

void TDevice::LoadTranslationTable(std::int32_t number, format::tCharacterSet& set)
{
    std::string bytes;
    if (ReadHexParameter(number, bytes))
        set.SelectSequence.Store(bytes);
    if (ReadHexParameter(number + 1, bytes)) {
        set.FromChars.Store(bytes);
        set.UseCodePage = 0;
    }
    if (ReadHexParameter(number + 2, bytes)) {
        set.ToChars.Store(bytes);
        set.UseCodePage = 0;
    }
}

bool TDevice::ReadHexParameter(std::int32_t number, std::string& bytes)
{
    std::array<std::uint8_t, kPStringBufferSize> text{};
    if (!config::GetParamText(DeviceNumber, number, text.data(), static_cast<std::int32_t>(kPStringMax)))
        return false;
    bytes = format::DecodeHexText(LoadPString(text.data()));
    return true;
}

}  // namespace driver
