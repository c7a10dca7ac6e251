// The table of ESC/POS commands: those of the SP-298 and those that receipt printers of 58 and
// 80 mm commonly implement, with their argument grammars.
#include "tools/slipview/EscPosCommands.h"

namespace slipview {

namespace {

using G = Grammar;
using A = Action;

// Each row gives prefix, code, grammar, argument count, action and name. The count matters for
// G::Fixed alone; the other grammars carry 0 because their length follows from the bytes
// themselves. Rows with A::None still matter: ESC W takes 8 arguments, so it spans 10 bytes, and
// without its row those 8 would be read afresh as text or commands. FindCommand looks rows up
// through CommandIndex, where a second row with the same prefix and code would silently replace
// the first. CommandTable hands the rows out in the order written here.
constexpr EscPosCommand kCommands[] = {
    // Single control bytes that are commands (LF, CR, FF and BEL have events of their own).
    {0, kTab, G::Fixed, 0, A::Tab, "horizontal tab"},
    {0, 0x18, G::Fixed, 0, A::Cancel, "cancel print data"},

    // ESC
    {kEsc, 0x0C, G::Fixed, 0, A::None, "print data in page mode"},
    {kEsc, 0x20, G::Fixed, 1, A::RightSpacing, "right-side character spacing"},
    {kEsc, '!', G::Fixed, 1, A::PrintMode, "print mode"},
    {kEsc, '$', G::Fixed, 2, A::AbsolutePosition, "absolute print position"},
    {kEsc, '%', G::Fixed, 1, A::None, "user-defined character set on/off"},
    {kEsc, '&', G::UserCharacters, 0, A::None, "define user-defined characters"},
    {kEsc, '(', G::Length16, 0, A::None, "extended command ESC ( (beeper and others)"},
    {kEsc, '*', G::ColumnImage, 0, A::ColumnImage, "bit image (columns)"},
    {kEsc, '-', G::Fixed, 1, A::Underline, "underline mode"},
    {kEsc, '2', G::Fixed, 0, A::DefaultLineSpacing, "default line spacing"},
    {kEsc, '3', G::Fixed, 1, A::LineSpacing, "line spacing"},
    {kEsc, '<', G::Fixed, 0, A::None, "return home"},
    {kEsc, '=', G::Fixed, 1, A::None, "select peripheral device"},
    {kEsc, '?', G::Fixed, 1, A::None, "cancel user-defined character"},
    {kEsc, '@', G::Fixed, 0, A::Initialize, "initialize printer"},
    {kEsc, 'B', G::Fixed, 2, A::None, "beeper"},
    {kEsc, 'D', G::TabStops, 0, A::TabStops, "horizontal tab positions (list ends with NUL)"},
    {kEsc, 'E', G::Fixed, 1, A::Bold, "emphasized mode"},
    {kEsc, 'F', G::EndOfForm, 0, A::EndOfForm, "end of form"},
    {kEsc, 'G', G::Fixed, 1, A::DoubleStrike, "double-strike mode"},
    {kEsc, 'J', G::Fixed, 1, A::FeedDots, "print and feed n dots"},
    {kEsc, 'K', G::Fixed, 1, A::None, "print and reverse feed n dots"},
    {kEsc, 'L', G::Fixed, 0, A::None, "page mode"},
    {kEsc, 'M', G::Fixed, 1, A::Font, "character font"},
    {kEsc, 'R', G::Fixed, 1, A::None, "international character set"},
    {kEsc, 'S', G::Fixed, 0, A::None, "standard mode"},
    {kEsc, 'T', G::Fixed, 1, A::None, "print direction in page mode"},
    {kEsc, 'U', G::Fixed, 1, A::None, "unidirectional printing"},
    {kEsc, 'V', G::Fixed, 1, A::Rotate90, "90 degree rotation"},
    {kEsc, 'W', G::Fixed, 8, A::None, "print area in page mode"},
    {kEsc, '\\', G::Fixed, 2, A::RelativePosition, "relative print position"},
    {kEsc, 'a', G::Fixed, 1, A::Align, "justification"},
    {kEsc, 'c', G::Fixed, 2, A::None, "paper sensor or panel setting"},
    {kEsc, 'd', G::Fixed, 1, A::FeedLines, "print and feed n lines"},
    {kEsc, 'e', G::Fixed, 1, A::ReverseFeedLines, "print and reverse feed n lines"},
    {kEsc, 'i', G::Fixed, 0, A::FullCut, "full cut"},
    {kEsc, 'm', G::Fixed, 0, A::PartialCut, "partial cut"},
    {kEsc, 'p', G::Fixed, 3, A::Pulse, "drawer pulse"},
    {kEsc, 'q', G::Fixed, 0, A::EndOfFormTail, "end-of-form release without its lead"},
    {kEsc, 'r', G::Fixed, 1, A::None, "print color"},
    {kEsc, 't', G::Fixed, 1, A::CodeTable, "character code table"},
    {kEsc, 'u', G::Fixed, 1, A::None, "transmit peripheral device status"},
    {kEsc, 'v', G::Fixed, 0, A::None, "transmit paper sensor status"},
    {kEsc, '{', G::Fixed, 1, A::UpsideDown, "upside-down mode"},

    // GS
    {kGs, '!', G::Fixed, 1, A::CharacterSize, "character size"},
    {kGs, '$', G::Fixed, 2, A::None, "absolute vertical position in page mode"},
    {kGs, '(', G::Length16, 0, A::None, "extended command GS ("},
    {kGs, '*', G::DefineImage, 0, A::DefineImage, "define downloaded bit image"},
    {kGs, '/', G::Fixed, 1, A::PrintDefinedImage, "print downloaded bit image"},
    {kGs, '8', G::Length32, 0, A::Graphics, "graphics (GS 8 L)"},
    {kGs, ':', G::Fixed, 0, A::None, "start or end of macro definition"},
    {kGs, 'B', G::Fixed, 1, A::Inverse, "white/black reverse mode"},
    {kGs, 'E', G::Fixed, 1, A::None, "print density"},
    {kGs, 'H', G::Fixed, 1, A::BarcodeTextPosition, "barcode text position"},
    {kGs, 'I', G::Fixed, 1, A::Request, "printer ID request"},
    {kGs, 'L', G::Fixed, 2, A::LeftMargin, "left margin"},
    {kGs, 'P', G::Fixed, 2, A::None, "horizontal and vertical motion units"},
    {kGs, 'T', G::Fixed, 1, A::None, "print position to the beginning of the line"},
    {kGs, 'V', G::Cut, 0, A::Cut, "paper cut"},
    {kGs, 'W', G::Fixed, 2, A::AreaWidth, "print area width"},
    {kGs, '\\', G::Fixed, 2, A::None, "relative vertical position in page mode"},
    {kGs, '^', G::Fixed, 3, A::None, "execute macro"},
    {kGs, 'a', G::Fixed, 1, A::Request, "automatic status back"},
    {kGs, 'b', G::Fixed, 1, A::None, "smoothing mode"},
    {kGs, 'c', G::Fixed, 0, A::None, "print counter"},
    {kGs, 'f', G::Fixed, 1, A::BarcodeTextFont, "barcode text font"},
    {kGs, 'g', G::Fixed, 4, A::None, "maintenance counter"},
    {kGs, 'h', G::Fixed, 1, A::BarcodeHeight, "barcode height"},
    {kGs, 'j', G::Fixed, 1, A::None, "automatic status back of ink"},
    {kGs, 'k', G::Barcode, 0, A::Barcode, "barcode"},
    {kGs, 'r', G::Fixed, 1, A::Request, "status request"},
    {kGs, 'v', G::RasterImage, 0, A::RasterImage, "raster bit image"},
    {kGs, 'w', G::Fixed, 1, A::BarcodeWidth, "barcode width"},
    {kGs, 'z', G::Fixed, 3, A::None, "online recovery wait time"},

    // FS
    {kFs, '!', G::Fixed, 1, A::None, "Kanji print mode"},
    {kFs, '&', G::Fixed, 0, A::None, "Kanji mode on"},
    {kFs, '(', G::Length16, 0, A::None, "extended command FS ("},
    {kFs, '-', G::Fixed, 1, A::Underline, "Kanji underline mode"},
    {kFs, '.', G::Fixed, 0, A::None, "Kanji mode off"},
    {kFs, '2', G::Fixed, 74, A::None, "define user-defined Kanji character"},
    {kFs, '?', G::Fixed, 2, A::None, "cancel user-defined Kanji character"},
    {kFs, 'C', G::Fixed, 1, A::None, "Kanji code system"},
    {kFs, 'S', G::Fixed, 2, A::None, "Kanji character spacing"},
    {kFs, 'W', G::Fixed, 1, A::None, "Kanji quadruple size"},
    {kFs, 'p', G::Fixed, 2, A::None, "print NV bit image"},
    {kFs, 'q', G::NvImages, 0, A::None, "define NV bit images"},

    // DLE: the real-time commands
    {kDle, 0x04, G::StatusRequest, 0, A::Request, "real-time status request"},
    {kDle, 0x05, G::Fixed, 1, A::Request, "real-time request to printer"},
    {kDle, kDc4, G::RealTime, 0, A::RealTime, "real-time command"},
};
}  // namespace

namespace {

// The table by prefix (none, ESC, GS, FS, DLE) and code, built once: the decoder looks up every
// command and every control byte.
struct CommandIndex {
    // The empty braces set every pointer to null, so a pair without a row is found as nullptr.
    // With 256 columns any std::uint8_t code is a valid index and needs no range check. The
    // pointers lead into kCommands, which lives as long as the program.
    const EscPosCommand* At[5][256] = {};

    // Turns a prefix into the first index of At, for the constructor and FindCommand alike, so
    // that filling and looking up cannot disagree. A new prefix needs a case here and a larger
    // first dimension of At.
    static int Slot(std::uint8_t prefix)
    {
        switch (prefix) {
        // Prefix 0 holds the control bytes that stand alone: the tab is at At[0][0x09]. LF and CR
        // have no row, so looking them up with prefix 0 gives nullptr.
        case 0: return 0;
        case kEsc: return 1;
        case kGs: return 2;
        case kFs: return 3;
        case kDle: return 4;
        // This is no valid index. FindCommand tests for it, while the constructor does not, so
        // each row of kCommands must use one of the five prefixes above.
        default: return -1;
        }
    }

    // Fills At from the table in one pass; the cells no row names keep their null.
    CommandIndex()
    {
        // The loop variable must be a reference: At keeps the address of the table's own row, and
        // the address of a copy would dangle after each turn. GS V, for example, goes to
        // At[2][0x56].
        for (const EscPosCommand& c : kCommands)
            At[Slot(c.Prefix)][c.Code] = &c;
    }
};
}  // namespace

// Finds a row in constant time, without searching the table. nullptr covers both an unknown prefix
// and an unknown code after a known one, so a caller must test the result before using it.
const EscPosCommand* FindCommand(std::uint8_t prefix, std::uint8_t code)
{
    // Built on the first call and kept from then on. C++ makes this initialization happen once
    // even when several threads call at the same moment, and afterwards the index is only read, so
    // lookups need no lock.
    static const CommandIndex index;
    const int slot = CommandIndex::Slot(prefix);
    // The test has to come before the indexing, since a slot of -1 would reach outside At. For
    // prefix 0x41 the result is nullptr whatever the code is.
    return slot < 0 ? nullptr : index.At[slot][code];
}

// Gives the table itself, not a copy: the caller must not free it and may keep the pointer. count
// is purely an output, and its earlier value is overwritten.
const EscPosCommand* CommandTable(std::size_t& count)
{
    // Taken from the array's size, so adding or removing a row needs no other change. This works
    // only where kCommands is visible as an array; through the returned pointer the size is lost.
    count = sizeof kCommands / sizeof kCommands[0];
    return kCommands;
}

}  // namespace slipview
