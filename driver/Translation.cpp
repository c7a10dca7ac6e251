// The device's character translation and character-set configuration, by the rule of
// format/CharacterSetRule.h on the device's parameters.
#include <array>

#include "abi/PString.h"
#include "config/Config.h"
#include "driver/TDevice.h"
#include "format/CharacterSetRule.h"
#include "format/Commands.h"

namespace driver {

// Maps text bytes through one of two character sets, which LoadTranslationTables fills from
// hex-text parameters counted from a given first number. A nonzero ActiveCharSet, whatever its
// value, picks the second set, so the index stays 0 or 1.
std::uint8_t TDevice::TranslateChar(std::uint8_t byte)
{
    return format::TranslateTextByte(CharSets[ActiveCharSet != 0 ? 1 : 0], byte);
}

void TDevice::LoadTranslationTables(std::int32_t first)
{
    format::LoadCharacterSets(CharSets, [&](std::int32_t offset, std::string& bytes) {
        return ReadHexParameter(first + offset, bytes);
    });
}

bool TDevice::ReadHexParameter(std::int32_t number, std::string& bytes)
{
    std::array<std::uint8_t, kPStringBufferSize> text{};
    // When the lookup fails, bytes keeps its old content.
    if (!config::GetParamText(DeviceNumber, number, text.data(), static_cast<std::int32_t>(kPStringMax)))
        return false;
    bytes = format::DecodeHexText(LoadPString(text.data()));
    return true;
}

}  // namespace driver
