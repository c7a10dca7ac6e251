// The ESC/POS commands slipview names without drawing them, with their argument counts.
#include "tools/slipview/EscPosCommands.h"

namespace slipview {

namespace {

// Argument counts as ESC/POS defines them.
constexpr NamedCommand kCommands[] = {
    {0, 0x09, 0, "horizontal tab"},
    {0, 0x18, 0, "cancel print data"},
    {kEsc, 0x20, 1, "right-side character spacing"},
    {kEsc, '$', 2, "absolute print position"},
    {kEsc, '-', 1, "underline mode"},
    {kEsc, '2', 0, "default line spacing"},
    {kEsc, '3', 1, "line spacing"},
    {kEsc, '=', 1, "select peripheral device"},
    {kEsc, 'D', 0, "horizontal tab positions (list ends with NUL)"},
    {kEsc, 'E', 1, "emphasized mode"},
    {kEsc, 'G', 1, "double-strike mode"},
    {kEsc, 'J', 1, "print and feed n dots"},
    {kEsc, 'M', 1, "character font"},
    {kEsc, 'R', 1, "international character set"},
    {kEsc, 'V', 1, "90 degree rotation"},
    {kEsc, 'a', 1, "justification"},
    {kEsc, 'c', 2, "paper sensor or panel setting"},
    {kEsc, 'e', 1, "print and reverse feed n lines"},
    {kEsc, 'i', 0, "full cut"},
    {kEsc, 'm', 0, "partial cut"},
    {kEsc, 't', 1, "character code table"},
    {kEsc, '{', 1, "upside-down mode"},
    {kGs, '!', 1, "character size"},
    {kGs, 'B', 1, "white/black reverse mode"},
    {kGs, 'H', 1, "barcode text position"},
    {kGs, 'L', 2, "left margin"},
    {kGs, 'I', 1, "printer ID request", true},
    {kGs, 'W', 2, "print area width"},
    {kGs, 'a', 1, "automatic status back", true},
    {kGs, 'f', 1, "barcode text font"},
    {kGs, 'h', 1, "barcode height"},
    {kGs, 'r', 1, "status request", true},
    {kGs, 'w', 1, "barcode width"},
    {kDle, 0x04, 1, "real-time status request", true},
    {kDle, 0x05, 1, "real-time request to printer", true},
};
}  // namespace

const NamedCommand* FindNamedCommand(std::uint8_t prefix, std::uint8_t code)
{
    for (const NamedCommand& c : kCommands)
        if (c.Prefix == prefix && c.Code == code)
            return &c;
    return nullptr;
}

}  // namespace slipview
