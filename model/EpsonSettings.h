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

// The SP-298's numbered parameters (the port binding, -1, is the device's: cfgstore's
// kPortBindingNumber).
namespace parameter {
enum Number : std::int32_t {
    kLineSpeed = 0,       // line speed index 0 to 4
    kHeader = 1,          // header, hexadecimal byte text
    kPrintModeBase = 2,   // print mode base, 0 or 1
    kSelect0 = 3,         // character set 0: select, from, to (hexadecimal byte text)
    kFrom0 = 4,
    kTo0 = 5,
    kSelect1 = 6,         // character set 1: the same
    kFrom1 = 7,
    kTo1 = 8,
    kFormFeedOption = 9,  // end-of-form option, 0 or 1
};
constexpr std::int32_t kFirstCharacterSet = kSelect0;
}  // namespace parameter

constexpr std::uint32_t kLineSpeedWhenAbsent = 9600;

// Reads parameters 0, 2 and 1 in this order (2 before 1: the default header uses the print mode
// base), then runs loadCharacterSets (the device's tables from parameters 3 to 8), then reads
// parameter 9.  deviceLineSpeed is the device's default, kept for a parameter 0 outside 0 to 4.
// An integer parameter that is present but no number (the reader answers true and leaves the
// integer as it was) means the same as an absent one.
EpsonSettings ReadEpsonSettings(const ParameterSource& parameters, std::uint32_t deviceLineSpeed,
                                const std::function<void()>& loadCharacterSets = {});

}  // namespace model
