// The SP-298 command table.
#include "model/EpsonCommands.h"

#include "format/Commands.h"
#include "format/SimplePrinter.h"

namespace model {
namespace {

namespace cmd = format::command;

std::string Bytes(std::initializer_list<std::uint8_t> bytes)
{
    std::string text;
    for (std::uint8_t b : bytes)
        text.push_back(static_cast<char>(b));
    return text;
}

std::string DrawerPulse(std::uint8_t pin)
{
    return Bytes({sp298::kEsc, sp298::kPulse, pin, sp298::kPulseOnTime, sp298::kPulseOffTime});
}

}  // namespace

std::string PrintModeCommand(const EpsonState& state)
{
    std::uint8_t n = state.PrintModeBase;
    if (state.WidthState != format::kSizeNormal)
        n = static_cast<std::uint8_t>(n | sp298::kDoubleWidthBit);
    if (state.HeightState != format::kSizeNormal)
        n = static_cast<std::uint8_t>(n | sp298::kDoubleHeightBit);
    return Bytes({sp298::kEsc, sp298::kPrintMode, n});
}

bool ExpandEpsonCommand(std::uint8_t code, std::string_view argument, const EpsonState& state, std::string& expansion)
{
    std::int32_t value = 0;
    switch (code) {
    case cmd::kNormalHeight:
    case cmd::kDoubleHeight:
    case cmd::kNormalWidth:
    case cmd::kDoubleWidth:
        expansion = PrintModeCommand(state);
        return true;
    case cmd::kEndDocument:
    case cmd::kFormFeed:
        expansion = Bytes({sp298::kEsc, sp298::kEndOfFormLead, state.FormFeedOption, sp298::kFormFeed, sp298::kEsc,
                           sp298::kEndOfFormTail});
        return true;
    case cmd::kOpenDrawer:
        expansion = DrawerPulse(0);
        return true;
    case cmd::kLineFeeds:
        // ESC d takes one byte: a larger count feeds the most it can (as the base table caps
        // its line ends), a negative one feeds nothing.
        expansion.clear();
        if (format::ReadIntegerArgument(argument, value) && value >= 0) {
            const std::int32_t lines = value < format::kMaxLineFeedCount ? value : format::kMaxLineFeedCount;
            expansion = Bytes({sp298::kEsc, sp298::kPrintAndFeed, static_cast<std::uint8_t>(lines)});
        }
        return true;
    case cmd::kAfterEndDocument:
    case 'Q':
        expansion.clear();
        return true;
    case cmd::kOpenDrawerPin:
        expansion.clear();
        if (format::ReadIntegerArgument(argument, value))
            expansion = DrawerPulse(value == 1 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

}  // namespace model
