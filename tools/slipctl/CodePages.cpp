// The code pages' tables, made from the system's conversion at first use.
#include "tools/slipctl/CodePages.h"

#include <array>

namespace slipctl {
namespace {

using Table = std::array<char32_t, 256>;

// A byte that the system maps to a C1 control (1251's unused 0x98, on some systems) stands for
// no character of a text.
Table MakeTable(CodePage page)
{
    Table table{};
    for (unsigned byte = 0; byte < table.size(); ++byte) {
        const char32_t c = SystemCodePageCharacter(page, static_cast<std::uint8_t>(byte));
        table[byte] = byte >= 0x80 && c >= 0x80 && c < 0xA0 ? kNoCharacter : c;
    }
    return table;
}

const Table& TableOf(CodePage page)
{
    static const Table windows1251 = MakeTable(CodePage::Windows1251);
    static const Table dos866 = MakeTable(CodePage::Dos866);
    return page == CodePage::Dos866 ? dos866 : windows1251;
}

}  // namespace

char32_t CodePageToCodePoint(CodePage page, std::uint8_t byte) { return TableOf(page)[byte]; }

bool CodePointToCodePage(CodePage page, char32_t codePoint, std::uint8_t& byte)
{
    if (codePoint == kNoCharacter)
        return false;
    if (codePoint < 0x80) {
        byte = static_cast<std::uint8_t>(codePoint);
        return true;
    }
    const Table& table = TableOf(page);
    for (unsigned i = 0x80; i < table.size(); ++i)
        if (table[i] == codePoint) {
            byte = static_cast<std::uint8_t>(i);
            return true;
        }
    return false;
}

void AppendUtf8(char32_t codePoint, std::string& text)
{
    const auto put = [&](unsigned value) { text += static_cast<char>(value); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace slipctl
