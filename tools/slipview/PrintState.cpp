// The printer's modes as commands change them, and the commands that restore them.
#include "tools/slipview/PrintState.h"

#include "tools/slipview/CodeTables.h"
#include "tools/slipview/EscPosCommands.h"

namespace slipview {

namespace {

// A parameter the event does not carry reads as 0, so a short command never reads past its bytes.
std::uint8_t Arg(const SlipEvent& e, std::size_t i)
{
    return i < e.Bytes.size() ? static_cast<std::uint8_t>(e.Bytes[i]) : 0;
}

int Clamp(int v, int low, int high)
{
    return v < low ? low : v > high ? high : v;
}

// Each argument is cut to its low byte, so callers split a 16-bit value into two arguments
// themselves.
std::string Command(std::uint8_t prefix, char code, std::initializer_list<unsigned> args)
{
    std::string out(1, static_cast<char>(prefix));
    out += code;
    for (const unsigned a : args)
        out += static_cast<char>(a);
    return out;
}
}  // namespace

// The other modes take their reset values from the initializers in the header. This makes a
// default-built object the picture of a printer just reset, which Apply and RestoreCommands both
// rely on.
PrintState::PrintState() : CodeTable(kDefaultCodeTable) {}

bool PrintState::Apply(const SlipEvent& e)
{
    // Assigning a fresh object resets every field, tab stops and barcode settings included, so a
    // field added later is reset without a change here.
    if (e.Kind == EventKind::Initialize) {
        *this = PrintState();
        return true;
    }
    // One byte sets font, bold, size and underline together, also clearing what single commands
    // set before: a width of 4 from GS ! becomes 1 or 2. Double strike has no bit here and stays.
    if (e.Kind == EventKind::PrintMode) {
        Mode = e.Mode;
        Font = (Mode & kFontBBit) ? 1 : 0;
        Bold = (Mode & kEmphasizedBit) != 0;
        Height = (Mode & kDoubleHeightBit) ? 2 : 1;
        Width = (Mode & kDoubleWidthBit) ? 2 : 1;
        Underline = (Mode & kUnderlineBit) ? 1 : 0;
        return true;
    }
    if (e.Kind != EventKind::Command || !e.Command || e.DataLeft > 0)
        return false;
    // The bytes at 0 and 1 are the prefix and the command code, so parameters begin at 2. A 16-bit
    // value comes low byte first: 0x2C 0x01 gives 44 + 256 = 300.
    const std::uint8_t n = Arg(e, 2);
    const int n16 = Arg(e, 2) + 256 * Arg(e, 3);
    switch (e.Command->Does) {
    case Action::RightSpacing: RightSpacing = n; break;
    case Action::Underline: Underline = (n == 1 || n == '1') ? 1 : (n == 2 || n == '2') ? 2 : 0; break;
    case Action::DefaultLineSpacing: LineSpacing = -1; break;
    case Action::LineSpacing: LineSpacing = n; break;
    case Action::Bold: Bold = (n & 1) != 0; break;
    case Action::DoubleStrike: DoubleStrike = (n & 1) != 0; break;
    case Action::Font: Font = (n == 1 || n == '1') ? 1 : 0; break;
    case Action::Rotate90: Rotated = (n & 1) != 0; break;
    // Takes the number or its digit, so 1 and '1' (49) both centre. Any other value leaves the
    // alignment alone, while an unknown underline or font value falls back to 0.
    case Action::Align: Align = (n <= 2) ? n : (n >= '0' && n <= '2') ? n - '0' : Align; break;
    case Action::CodeTable: CodeTable = n; break;
    case Action::UpsideDown: UpsideDown = (n & 1) != 0; break;
    // The high half holds the width and the low half the height, each less one: 0x21 gives width 3
    // and height 2. The masks keep both within 1 to 8.
    case Action::CharacterSize:
        Width = ((n >> 4) & 7) + 1;
        Height = (n & 7) + 1;
        break;
    case Action::Inverse: Inverse = (n & 1) != 0; break;
    case Action::LeftMargin: LeftMargin = n16; break;
    case Action::AreaWidth: AreaWidth = n16; break;
    // The list replaces the earlier stops and ends at the first NUL. An empty list still sets
    // TabsSet, which keeps "no stops" apart from the default stops.
    case Action::TabStops:
        Tabs.clear();
        for (std::size_t i = 2; i < e.Bytes.size() && e.Bytes[i] != 0; ++i)
            Tabs.push_back(static_cast<std::uint8_t>(e.Bytes[i]));
        TabsSet = true;
        break;
    case Action::BarcodeHeight: BarcodeHeight = n == 0 ? BarcodeHeight : n; break;
    case Action::BarcodeWidth: BarcodeWidth = Clamp(n, 1, 6); break;
    case Action::BarcodeTextPosition: BarcodeText = (n >= '0') ? (n - '0') & 3 : n & 3; break;
    case Action::BarcodeTextFont: BarcodeFont = (n == 1 || n == '1') ? 1 : 0; break;
    default: return false;
    }
    return true;
}

// Writes only what differs from a reset printer. ESC ! goes first because it overwrites several
// modes at once; sent later, it would undo the single commands.
std::string PrintState::RestoreCommands() const
{
    const PrintState reset;
    std::string out;
    PrintState after = reset;  // what the printer has once out is done
    if (Mode != reset.Mode) {
        out += Command(kEsc, '!', {Mode});
        // The mode byte goes through Apply itself, so after follows the same bit rules as the real
        // state. If ESC ! set double width and GS ! then set it back to 1, after has width 2 and a
        // GS ! is written to correct it.
        SlipEvent e{EventKind::PrintMode, 0, {}, Mode, {0, 0, 0}, nullptr};
        after.Apply(e);
    }
    if (Font != after.Font)
        out += Command(kEsc, 'M', {static_cast<unsigned>(Font)});
    if (Bold != after.Bold)
        out += Command(kEsc, 'E', {Bold ? 1u : 0u});
    if (DoubleStrike)
        out += Command(kEsc, 'G', {1});
    if (Underline != after.Underline)
        out += Command(kEsc, '-', {static_cast<unsigned>(Underline)});
    // GS ! carries both sizes, so a difference in either sends both. Width 3 and height 2 give (2
    // << 4) | 1 = 0x21.
    if (Width != after.Width || Height != after.Height)
        out += Command(kGs, '!', {static_cast<unsigned>(((Width - 1) << 4) | (Height - 1))});
    if (Inverse)
        out += Command(kGs, 'B', {1});
    if (UpsideDown)
        out += Command(kEsc, '{', {1});
    if (Rotated)
        out += Command(kEsc, 'V', {1});
    if (Align != 0)
        out += Command(kEsc, 'a', {static_cast<unsigned>(Align)});
    // 0 is a spacing of its own and is written; only -1, the paper's default, needs no command.
    if (LineSpacing >= 0)
        out += Command(kEsc, '3', {static_cast<unsigned>(LineSpacing)});
    if (CodeTable != reset.CodeTable)
        out += Command(kEsc, 't', {CodeTable});
    if (LeftMargin != 0)
        out += Command(kGs, 'L', {static_cast<unsigned>(LeftMargin & 0xFF), static_cast<unsigned>(LeftMargin >> 8)});
    if (AreaWidth >= 0)
        out += Command(kGs, 'W', {static_cast<unsigned>(AreaWidth & 0xFF), static_cast<unsigned>(AreaWidth >> 8)});
    if (RightSpacing != 0)
        out += Command(kEsc, ' ', {static_cast<unsigned>(RightSpacing)});
    // The closing NUL ends the list for the reader. With no stops set, the result is ESC D NUL,
    // which clears the default ones.
    if (TabsSet) {
        out += Command(kEsc, 'D', {});
        out.append(Tabs.begin(), Tabs.end());
        out += '\0';
    }
    if (BarcodeHeight != reset.BarcodeHeight)
        out += Command(kGs, 'h', {static_cast<unsigned>(BarcodeHeight)});
    if (BarcodeWidth != reset.BarcodeWidth)
        out += Command(kGs, 'w', {static_cast<unsigned>(BarcodeWidth)});
    if (BarcodeText != 0)
        out += Command(kGs, 'H', {static_cast<unsigned>(BarcodeText)});
    if (BarcodeFont != 0)
        out += Command(kGs, 'f', {static_cast<unsigned>(BarcodeFont)});
    return out;
}

}  // namespace slipview
