// The SP-298's settings from the numbered parameters of its device number: line speed,
// print mode base, header and end-of-form option.  The character sets (parameters 3 to 8) are
// the device's translation tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace model {

struct EpsonSettings {
    std::uint32_t LineSpeed;
    std::uint8_t PrintModeBase;
    std::string HeaderString;  // at most 127 bytes
    std::uint8_t FormFeedOption;
};

// Parameter readers: true with the value when the parameter is present.
struct ParameterSource {
    std::function<bool(std::int32_t number, std::int32_t& value)> Int;
    std::function<bool(std::int32_t number, std::string& text)> Text;
};

constexpr std::uint32_t kLineSpeedWhenAbsent = 9600;

// Reads parameters 0, 2 and 1 in this order (2 before 1: the default header uses the print mode
// base), then runs loadCharacterSets (the device's tables from parameters 3 to 8), then reads
// parameter 9.  deviceLineSpeed is the device's default, kept for a parameter 0 outside 0 to 4.
EpsonSettings ReadEpsonSettings(const ParameterSource& parameters, std::uint32_t deviceLineSpeed,
                                const std::function<void()>& loadCharacterSets = {});

}  // namespace model
