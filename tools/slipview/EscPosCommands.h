// slipview's one table of the ESC/POS commands it reads: for each its bytes, how far its
// arguments reach (its grammar) and what the printer does with it.  The decoder measures every
// command by this table, the transcript names it from here and the picture acts on it.  The
// values come from the printer's command set, never from the driver's headers, so that a wrong
// byte in the driver shows when slipview reads what the driver sent.
//
// Codes that are not in the table: after ESC, GS or FS an unknown code makes a two-byte unknown
// event (prefix and code) and the bytes after it are read afresh; after DLE the same.  A control
// byte below 0x20 that is no command is an unknown byte.  Text is every byte from 0x20 up except
// 0x7F.
#pragma once

#include <cstddef>
#include <cstdint>

namespace slipview {

// How far a command's argument bytes reach.  Lengths count the whole command, prefix included.
enum class Grammar : std::uint8_t {
    Fixed,         // Arguments bytes after the code
    TabStops,      // ESC D: ascending positions, up to a NUL, at most 32
    Barcode,       // GS k m: form A (m 0-6) up to and with a NUL (at most 255 bytes before
                   // it), form B (m 65-79) n then n bytes; another m ends the command
    Length16,      // code, pL pH, then pL + 256 pH bytes (GS ( x, ESC ( x, FS ( x)
    Length32,      // GS 8 L: p1 p2 p3 p4, then that many bytes
    RasterImage,   // GS v 0 m xL xH yL yH, then x * y bytes
    ColumnImage,   // ESC * m nL nH, then n columns of 1 (m 0, 1) or 3 (m 32, 33) bytes
    DefineImage,   // GS * x y, then x * y * 8 bytes
    UserCharacters,// ESC & y c1 c2, then per character x and y * x bytes (one piece each)
    NvImages,      // FS q n, then n images of xL xH yL yH and x * y * 8 bytes (one piece each)
    RealTime,      // DLE DC4 fn: the arguments of each function
    StatusRequest, // DLE EOT n, and a after n 7 and 8
    Cut,           // GS V m, and n for m 65, 66, 97, 98, 103, 104
    EndOfForm,     // ESC F f FF ESC q (the SP-298's end of form)
};

// What the printer does: the picture acts on these; None is named only.
enum class Action : std::uint8_t {
    None,
    Tab,               // HT
    Cancel,            // CAN
    RightSpacing,      // ESC SP n
    PrintMode,         // ESC ! n
    AbsolutePosition,  // ESC $ nL nH
    ColumnImage,       // ESC * m nL nH d...
    Underline,         // ESC - n, FS - n
    DefaultLineSpacing,// ESC 2
    LineSpacing,       // ESC 3 n
    Initialize,        // ESC @
    TabStops,          // ESC D n... NUL
    Bold,              // ESC E n
    DoubleStrike,      // ESC G n
    FeedDots,          // ESC J n
    Font,              // ESC M n
    Rotate90,          // ESC V n
    RelativePosition,  // ESC \ nL nH
    Align,             // ESC a n
    FeedLines,         // ESC d n
    ReverseFeedLines,  // ESC e n
    FullCut,           // ESC i
    PartialCut,        // ESC m
    Pulse,             // ESC p m t1 t2
    CodeTable,         // ESC t n
    UpsideDown,        // ESC { n
    EndOfForm,         // ESC F f FF ESC q
    EndOfFormTail,     // ESC q alone
    CharacterSize,     // GS ! n
    Inverse,           // GS B n
    BarcodeTextPosition, // GS H n
    LeftMargin,        // GS L nL nH
    AreaWidth,         // GS W nL nH
    BarcodeTextFont,   // GS f n
    BarcodeHeight,     // GS h n
    BarcodeWidth,      // GS w n
    Barcode,           // GS k
    RasterImage,       // GS v 0
    Graphics,          // GS 8 L (GS ( L and GS ( k are told by their function byte)
    DefineImage,       // GS *
    PrintDefinedImage, // GS / m
    Cut,               // GS V
    RealTime,          // DLE DC4 fn ...: pulse, power off, buzzer, clear
    Request,           // answered by the printer: DLE EOT, DLE ENQ, GS r, GS I, GS a
};

struct EscPosCommand {
    std::uint8_t Prefix;      // ESC, GS, FS, DLE, or 0 for a single control byte
    std::uint8_t Code;
    Grammar Form;
    std::uint8_t Arguments;   // Fixed: argument bytes after the code
    Action Does;
    const char* Name;
};

// The entry for prefix and code, or nullptr.  For a single control byte prefix is 0.
const EscPosCommand* FindCommand(std::uint8_t prefix, std::uint8_t code);

// Every entry, for tests and the transcript's list.
const EscPosCommand* CommandTable(std::size_t& count);

// Prefixes and single control bytes.
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kGs = 0x1D;
constexpr std::uint8_t kFs = 0x1C;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kNul = 0x00;

// Codes after ESC that the SP-298 draws.
constexpr std::uint8_t kPrintMode = '!';       // ESC ! n
constexpr std::uint8_t kPrintAndFeed = 'd';    // ESC d n
constexpr std::uint8_t kEndOfFormLead = 'F';   // ESC F f, then FF, ESC q
constexpr std::uint8_t kEndOfFormTail = 'q';
constexpr std::uint8_t kPulse = 'p';           // ESC p m t1 t2
constexpr std::uint8_t kInitialize = '@';      // ESC @

// Bits of n in ESC ! n.
constexpr std::uint8_t kFontBBit = 0x01;
constexpr std::uint8_t kEmphasizedBit = 0x08;
constexpr std::uint8_t kDoubleHeightBit = 0x10;
constexpr std::uint8_t kDoubleWidthBit = 0x20;
constexpr std::uint8_t kUnderlineBit = 0x80;

// Codes after GS.
constexpr std::uint8_t kCutCode = 'V';   // GS V m [n]

// DLE DC4 fn 1 m t: the real-time drawer pulse.
constexpr std::uint8_t kDc4 = 0x14;
constexpr std::uint8_t kRealTimePulse = 1;

}  // namespace slipview
