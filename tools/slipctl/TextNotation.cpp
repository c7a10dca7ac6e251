// Converting text in the notation of print --text to the print buffer.
#include "tools/slipctl/TextNotation.h"

#include <cstdio>

#include "tools/slipctl/CodePages.h"

namespace slipctl {

namespace {

// Turns the text into print bytes in one pass from left to right. At each position ConvertText
// tries a backslash escape, then the literal {ESC}, and only then decodes one UTF-8 character and
// maps it to code page 1251. Its helper put stores a byte and tells the observer before the
// position moves on, so the observer gets the line and column where the source of that byte
// starts. Its helper fail empties the buffer and returns the position reached, so a caller never
// gets half a conversion.
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::string_view kEscName = "{ESC}";

// Reads one UTF-8 character at text[pos]; false on a malformed, overlong or surrogate sequence.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint)
{
    // The caller must pass a pos inside the text. pos moves only on success, so after a failure it
    // still points at the bad sequence.
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    std::size_t length = 0;
    // The smallest code point that needs this many bytes; a smaller result means the sequence was
    // overlong. C0 80 decodes to 0, below 0x80, and is refused.
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++pos;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07u;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
        return false;
    }
    if (pos + length > text.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        // Each further byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC, the euro
        // sign.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    pos += length;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string CodePointName(char32_t codePoint)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

}  // namespace

TextConversion ConvertText(std::string_view text, const ConvertedByteObserver& observer)
{
    TextConversion result;
    int line = 1;
    int column = 1;
    const auto put = [&](std::uint8_t byte, bool fromCharacter, char32_t codePoint) {
        result.Bytes.push_back(byte);
        if (observer)
            observer(ConvertedByte{byte, fromCharacter, codePoint, line, column});
    };
    const auto fail = [&](std::string message) {
        result.Ok = false;
        // The observer has already seen these bytes; only the result drops them.
        result.Bytes.clear();
        result.Line = line;
        result.Column = column;
        result.Message = std::move(message);
        return result;
    };
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Skipping the mark leaves the column at 1, so positions count from the first visible
    // character.
    std::size_t pos = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\\') {
            // A backslash at the very end reads as a zero here and ends in the unknown escape
            // failure.
            const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
            switch (next) {
            case 'e': put(kEsc, false, 0); break;
            case 'n': put('\n', false, 0); break;
            case 'r': put('\r', false, 0); break;
            case '\\': put('\\', false, 0); break;
            case 'x': {
                // A digit beyond the end of the text counts as -1, the same as a character that is
                // no hexadecimal digit.
                const int high = pos + 2 < text.size() ? HexDigit(text[pos + 2]) : -1;
                const int low = pos + 3 < text.size() ? HexDigit(text[pos + 3]) : -1;
                if (high < 0 || low < 0)
                    return fail("\\x needs two hexadecimal digits");
                put(static_cast<std::uint8_t>(high * 16 + low), false, 0);
                pos += 4;
                column += 4;
                // This escape is four characters long, so it must not reach the step of two below.
                continue;
            }
            default: return fail("unknown escape; use \\e \\xHH \\n \\r or \\\\");
            }
            pos += 2;
            column += 2;
            continue;
        }
        if (text.substr(pos, kEscName.size()) == kEscName) {
            put(kEsc, false, 0);
            pos += kEscName.size();
            column += static_cast<int>(kEscName.size());
            continue;
        }
        char32_t codePoint = 0;
        if (!DecodeUtf8(text, pos, codePoint))
            return fail("not UTF-8");
        std::uint8_t byte = 0;
        if (!CodePointToCodePage(CodePage::Windows1251, codePoint, byte))
            return fail("character " + CodePointName(codePoint) + " has no place in code page 1251");
        put(byte, true, codePoint);
        // Only a real line feed in the text starts a new line. The escape \n puts the same byte
        // but stays on its source line.
        if (codePoint == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    result.Ok = true;
    return result;
}

}  // namespace slipctl
