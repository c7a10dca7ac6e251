// The transcript of a slip: one line per event.
#include "tools/slipview/Transcript.h"

#include <cstdio>

#include "tools/slipview/CodeTables.h"
#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/SlipDecoder.h"

namespace slipview {

namespace {

// The bit of ESC ! n that the SP-298 takes from its settings (font B on receipt printers).
constexpr std::uint8_t kModeBaseBit = kFontBBit;
// Arg[1] and Arg[2] of a Pulse event count in this unit, so 50 is shown as 100 ms. The real-time
// pulse in CommandDetail counts in units of 100 ms instead.
constexpr unsigned kPulseUnitMs = 2;
// A longer event's bytes are shown up to here, then counted.
constexpr std::size_t kMaxHexBytes = 48;

// The transcript's own spelling of a command's bytes: upper-case pairs, one space between.
std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // substr shortens a count that runs past the end, so short input needs no check. Of 60 bytes,
    // 48 are printed as pairs and " ... (60 bytes)" follows.
    for (const char c : bytes.substr(0, kMaxHexBytes)) {
        // char may be signed: without the cast a byte such as 0x9B could shift to a negative index
        // into digits.
        const auto byte = static_cast<std::uint8_t>(c);
        if (!out.empty())
            out += ' ';
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    if (bytes.size() > kMaxHexBytes)
        out += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

// Looks each byte up in the code table, so one byte may become several bytes of UTF-8. Quotes and
// backslashes get a backslash in front, which keeps the closing quote recognizable.
std::string Quoted(std::string_view bytes, std::uint8_t table)
{
    const Utf8Table& characters = CodeTable(table);
    std::string out = "\"";
    for (char c : bytes) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += characters[static_cast<std::uint8_t>(c)];
    }
    return out + "\"";
}

std::string ModeWords(std::uint8_t n)
{
    std::string out = (n & kDoubleWidthBit) ? "double width" : "normal width";
    out += (n & kDoubleHeightBit) ? ", double height" : ", normal height";
    out += (n & kModeBaseBit) ? ", mode bit 0 on" : ", mode bit 0 off";
    if (n & kEmphasizedBit)
        out += ", emphasized";
    if (n & kUnderlineBit)
        out += ", underline";
    // Mask 0x46 picks bits 1, 2 and 6, which have no words here, so n = 0x42 adds ", other bits
    // 0x42".
    const std::uint8_t other = n & 0x46;
    if (other) {
        char buf[32];
        std::snprintf(buf, sizeof buf, ", other bits 0x%02X", static_cast<unsigned>(other));
        out += buf;
    }
    return out;
}

// fmt must be a literal that takes its values as unsigned; arguments it does not use are ignored.
// The result is cut at 159 characters, so text of unknown length is joined on by the callers and
// not passed through here.
std::string Format(const char* fmt, unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

// A table without a name still gets words: the number is given, with the table its text is read
// by.
std::string TableWords(std::uint8_t n)
{
    const char* name = CodeTableName(n);
    return name ? std::string(name) : "table " + std::to_string(n) + " not known, read as CP866";
}

// Reads 0 beyond the end, so a command cut short can be described without a check at each access.
// That 0 looks like a real zero byte; where the difference matters, as for the drawer pulse, the
// caller tests the size first.
std::uint8_t At(std::string_view b, std::size_t i)
{
    return i < b.size() ? static_cast<std::uint8_t>(b[i]) : 0;
}

// Arguments whose bytes are hard to read: sizes, barcodes, images, cuts.
std::string ArgumentWords(const SlipEvent& e)
{
    const std::string_view b = e.Bytes;
    const unsigned n = At(b, 2);
    // Command must not be null here; CommandDetail tests it before the call.
    switch (e.Command->Does) {
    // Both sizes are stored less one, width in bits 4-6 and height in bits 0-2: n = 0x21 gives
    // width 3, height 2.
    case Action::CharacterSize: return Format(" (width %u, height %u)", ((n >> 4) & 7u) + 1, (n & 7u) + 1);
    // The remainder lets the number and its ASCII digit mean the same: 1 and 49 both give centre.
    // Values that match neither test read as left.
    case Action::Align: return n % 48 == 1 ? " (centre)" : n % 48 == 2 ? " (right)" : " (left)";
    case Action::Barcode: {
        // Form A (0-6) has its data from byte 3 up to a NUL, which is dropped below. Form B has a
        // length at byte 3, so its data starts at byte 4.
        const bool formA = n <= 6;
        // substr throws when its start lies past the end, so the start is limited to the size for
        // a truncated command.
        std::string_view data = b.substr(std::min<std::size_t>(formA ? 3 : 4, b.size()));
        if (formA && !data.empty() && data.back() == '\0')
            data.remove_suffix(1);
        std::string shown;
        for (const char c : data)
            shown += (static_cast<std::uint8_t>(c) >= 0x20 && c != 0x7F && c != '"') ? c : '.';
        return Format(" (system %u, \"", n) + shown + "\")";
    }
    case Action::RasterImage:
        // The width comes in bytes of 8 dots, low byte first: 48 and 0 give 384 dots. The height
        // is already in dots.
        return Format(" (%u x %u dots)", (At(b, 4) + 256u * At(b, 5)) * 8u, At(b, 6) + 256u * At(b, 7));
    case Action::ColumnImage: return Format(" (%u columns, %u dots high)", At(b, 3) + 256u * At(b, 4), n >= 32 ? 24u : 8u);
    case Action::Cut:
    case Action::FullCut:
    case Action::PartialCut: {
        const bool partial = e.Command->Does == Action::PartialCut || (e.Command->Does == Action::Cut && (n & 1u));
        return partial ? " (partial)" : " (full)";
    }
    default: return "";
    }
}

// The function of GS ( k (2D codes) in words, or "".
std::string SymbolFunction(std::uint8_t cn, std::uint8_t fn)
{
    const char* family = cn == 48 ? "PDF417" : cn == 49 ? "QR code" : cn == 53 ? "Aztec" : cn == 54 ? "DataMatrix" : nullptr;
    // Function 65 depends on the family: a model for QR code, columns otherwise. With cn 49 and fn
    // 81 the result is " (QR code: print)".
    const char* what = fn == 65 ? (cn == 49 ? "model" : "columns")
                       : fn == 66 ? "rows"
                       : fn == 67 ? "module size"
                       : fn == 68 ? "row height"
                       : fn == 69 ? "error correction"
                       : fn == 80 ? "store the data"
                       : fn == 81 ? "print"
                       : fn == 82 ? "size request"
                                  : nullptr;
    // An unknown family or function drops the whole remark, so no half description appears.
    if (!family || !what)
        return "";
    return std::string(" (") + family + ": " + what + ")";
}

// What a command says beyond its name, where the transcript shows it.
std::string CommandDetail(const SlipEvent& e)
{
    std::string out;
    const std::string_view b = e.Bytes;
    // The size is tested because At would otherwise report a missing time as 0 ms. A time byte of
    // 2 gives 200 ms.
    if (e.Command && e.Command->Does == Action::RealTime && At(b, 2) == kRealTimePulse && b.size() >= 5)
        out = Format(" (drawer pulse: pin %u, on %u ms)", At(b, 3) & 1u, At(b, 4) * 100u);
    // After GS ( k come two length bytes, so cn is at 5 and fn at 6.
    if (e.Command && e.Command->Prefix == kGs && e.Command->Code == '(' && At(b, 2) == 'k')
        out = SymbolFunction(At(b, 5), At(b, 6));
    if (e.Command && (e.Command->Code == '8' || (e.Command->Code == '(' && At(b, 2) == 'L')) &&
        e.Command->Prefix == kGs) {
        // GS 8 L has a four-byte length and GS ( L a two-byte one, which moves the function code
        // from 6 to 8.
        const std::uint8_t fn = At(b, e.Command->Code == '8' ? 8 : 6);
        out = fn == 112 ? " (store raster graphics)" : fn == 50 ? " (print the stored graphics)" : "";
    }
    if (e.Command && e.Command->Does == Action::CodeTable && e.Bytes.size() >= 3)
        out = " (" + std::to_string(static_cast<std::uint8_t>(e.Bytes[2])) + ": " +
              TableWords(static_cast<std::uint8_t>(e.Bytes[2])) + ")";
    if (e.Command)
        out += ArgumentWords(e);
    // The rest of the data arrives in later CommandData events, each with a line of its own.
    if (e.DataLeft > 0)
        out += ", " + std::to_string(e.DataLeft) + " bytes of data to come";
    return out;
}

}  // namespace

std::string DescribeEvent(const SlipEvent& e)
{
    switch (e.Kind) {
    case EventKind::Text:
        // The code table is named just when it differs from the default, which keeps ordinary text
        // lines short.
        return "text " + Quoted(e.Bytes, e.CodeTable) + Format(" (mode 0x%02X)", e.Mode) +
               (e.CodeTable == kDefaultCodeTable ? "" : std::string(" (") + TableWords(e.CodeTable) + ")");
    case EventKind::PrintMode:
        return Format("print mode 0x%02X: ", e.Mode) + ModeWords(e.Mode);
    case EventKind::Initialize: return "initialize printer (print mode 0x00)";
    case EventKind::CarriageReturn: return "CR carriage return";
    case EventKind::LineFeed: return "LF line feed";
    case EventKind::Feed: return Format(e.Arg[0] == 1 ? "print and feed %u line" : "print and feed %u lines", e.Arg[0]);
    case EventKind::EndOfForm: return Format("end of form (option %u)", e.Arg[0]);
    case EventKind::FormFeed: return "FF form feed (page break)";
    case EventKind::Pulse:
        // Arg holds pin, on time and off time: 0, 50, 100 reads "pin 0, on 100 ms, off 200 ms".
        return Format("drawer pulse: pin %u, on %u ms, off %u ms", e.Arg[0],
                      e.Arg[1] * kPulseUnitMs, e.Arg[2] * kPulseUnitMs);
    case EventKind::Bell: return "BEL bell";
    case EventKind::Command: return std::string("command: ") + e.Name + CommandDetail(e);
    case EventKind::CommandData:
        return std::string("data of ") + e.Name + Format(": %u bytes", static_cast<unsigned>(e.Bytes.size())) +
               (e.DataLeft > 0 ? ", " + std::to_string(e.DataLeft) + " more to come" : std::string());
    case EventKind::StatusRequest: return std::string("request: ") + e.Name;
    case EventKind::Unknown: return "unknown bytes";
    case EventKind::Truncated: return std::string("truncated at end of stream: ") + e.Name;
    }
    return "";
}

void WriteTranscriptLine(const SlipEvent& e, std::ostream& out)
{
    char offset[24];
    // Offsets are hexadecimal, padded to six digits: 300 becomes 00012C. Larger ones widen the
    // column and still fit the buffer.
    std::snprintf(offset, sizeof offset, "%06zX  ", e.Offset);
    out << offset;
    // Text shows its characters in place of the hex bytes; the other kinds show both bytes and
    // words.
    if (e.Kind != EventKind::Text)
        out << '[' << Hex(e.Bytes) << "] ";
    out << DescribeEvent(e) << '\n';
}

void WriteTranscript(std::string_view bytes, std::ostream& out)
{
    DecodeSlip(bytes, [&out](const SlipEvent& e) { WriteTranscriptLine(e, out); });
}

}  // namespace slipview
