// The SP-298's own command bytes (ESC/POS) and the expansion of the print-buffer commands that
// this printer sends differently from the base table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

namespace sp298 {
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kPrintMode = '!';        // ESC ! n
constexpr std::uint8_t kPrintAndFeed = 'd';     // ESC d n
constexpr std::uint8_t kEndOfFormLead = 'F';    // ESC F f, FF, ESC q
constexpr std::uint8_t kEndOfFormTail = 'q';
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kPulse = 'p';            // ESC p m 0x30 0xEF
constexpr std::uint8_t kPulseOnTime = 0x30;
constexpr std::uint8_t kPulseOffTime = 0xEF;
constexpr std::uint8_t kDoubleWidthBit = 0x20;
constexpr std::uint8_t kDoubleHeightBit = 0x10;
}  // namespace sp298

// What the expansion depends on.
struct EpsonState {
    std::uint8_t PrintModeBase;   // 0 or 1
    std::uint8_t FormFeedOption;  // 0 or 1
    std::uint8_t WidthState;      // 2 normal; 0 and 1 count as doubled
    std::uint8_t HeightState;
};

// The SP-298 expansion of code.  False when the code is not one of the model's own, so the base
// table answers it; true with expansion set (possibly empty) otherwise.
bool ExpandEpsonCommand(std::uint8_t code, std::string_view argument, const EpsonState& state,
                        std::string& expansion);

}  // namespace model
