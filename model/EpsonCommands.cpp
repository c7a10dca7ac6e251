// The SP-298 command table.
#include "model/EpsonCommands.h"

#include "format/Commands.h"
#include "format/SimplePrinter.h"

namespace model {
namespace {

namespace cmd = format::command;

// Replaces out with bytes, in out's own room (the formatter hands in the same string for
// every command, so no expansion here allocates).
void Assign(std::string& out, std::initializer_list<std::uint8_t> bytes)
{
    out.clear();
    for (std::uint8_t b : bytes)
        out.push_back(static_cast<char>(b));
}

void AssignDrawerPulse(std::string& out, std::uint8_t pin)
{
    Assign(out, {sp298::kEsc, sp298::kPulse, pin, sp298::kPulseOnTime, sp298::kPulseOffTime});
}

void AssignPrintMode(std::string& out, const EpsonState& state)
{
    std::uint8_t n = state.PrintModeBase;
    if (state.WidthState != format::kSizeNormal)
        n = static_cast<std::uint8_t>(n | sp298::kDoubleWidthBit);
    if (state.HeightState != format::kSizeNormal)
        n = static_cast<std::uint8_t>(n | sp298::kDoubleHeightBit);
    Assign(out, {sp298::kEsc, sp298::kPrintMode, n});
}

}  // namespace

bool ExpandEpsonCommand(std::uint8_t code, std::string_view argument, const EpsonState& state, std::string& expansion)
{
    std::int32_t value = 0;
    switch (code) {
    case cmd::kNormalHeight:
    case cmd::kDoubleHeight:
    case cmd::kNormalWidth:
    case cmd::kDoubleWidth:
        AssignPrintMode(expansion, state);
        return true;
    case cmd::kEndDocument:
    case cmd::kFormFeed:
        Assign(expansion, {sp298::kEsc, sp298::kEndOfFormLead, state.FormFeedOption, sp298::kFormFeed, sp298::kEsc,
                           sp298::kEndOfFormTail});
        return true;
    case cmd::kOpenDrawer:
        AssignDrawerPulse(expansion, 0);
        return true;
    case cmd::kLineFeeds:
        // ESC d takes one byte: a larger count feeds the most it can (as the base table caps
        // its line ends), a negative one feeds nothing.
        expansion.clear();
        if (format::ReadIntegerArgument(argument, value) && value >= 0) {
            const std::int32_t lines = value < format::kMaxLineFeedCount ? value : format::kMaxLineFeedCount;
            Assign(expansion, {sp298::kEsc, sp298::kPrintAndFeed, static_cast<std::uint8_t>(lines)});
        }
        return true;
    case cmd::kAfterEndDocument:
    case cmd::kModelArgument:
        expansion.clear();
        return true;
    case cmd::kOpenDrawerPin:
        expansion.clear();
        if (format::ReadIntegerArgument(argument, value))
            AssignDrawerPulse(expansion, value == 1 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

}  // namespace model
