// The text notation of print --text: escapes, Cyrillic to code page 1251, and where it stops.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tools/slipctl/CodePages.h"
#include "tools/slipctl/TextNotation.h"

using slipctl::ConvertText;

namespace {

// Checks slipctl::ConvertText from three sides: the bytes it gives, the line and column where it
// stops, and what it tells an observer about each byte. The code page lookup behind the letters,
// ToCp1251, is tested by itself over a whole range of characters. Bytes turns a string into the
// vector type of the result, zero bytes included.
std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST(TextNotation, ConvertsEscapesAndCyrillic)
{
    // Text and Bytes are std::string because a row may hold a zero byte, which would end a plain C
    // string; that row gives its length of 3.
    struct Row { const char* Why; std::string Text; std::string Bytes; };
    // Literals such as "\x1B" "5" are split because a C++ \x escape takes every hexadecimal digit
    // that follows and would swallow the 5.
    const Row rows[] = {
        {"plain ASCII with its own line ends", "AB\r\nC\n", "AB\r\nC\n"},
        {"{ESC} and \\e", "{ESC}5\\e4", "\x1B" "5\x1B" "4"},
        {"\\xHH in both cases, kept unconverted", "\\x00\\xfF\\x1b", std::string("\x00\xFF\x1B", 3)},
        {"\\n \\r \\\\", "\\r\\n\\\\", "\r\n\\"},
        {"a brace that starts no {ESC}", "{E}{esc}", "{E}{esc}"},
        {"Cyrillic letters", "\xD0\x90\xD1\x8F\xD0\x81\xD1\x91", "\xC0\xFF\xA8\xB8"},      // А я Ё ё
        {"Ukrainian and Serbian letters", "\xD2\x90\xD1\x97\xD0\x8B", "\xA5\xBF\x8E"},    // Ґ ї Ћ
        {"punctuation of the upper half", "\xE2\x84\x96\xE2\x80\x94\xE2\x82\xAC", "\xB9\x97\x88"},  // № — €
        {"empty text", "", ""},
        {"a byte order mark at the start is skipped", "\xEF\xBB\xBF" "AB", "AB"},
        {"only a byte order mark", "\xEF\xBB\xBF", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        const auto result = ConvertText(row.Text);
        ASSERT_TRUE(result.Ok) << result.Message;
        EXPECT_EQ(result.Bytes, Bytes(row.Bytes));
    }
}

TEST(TextNotation, StopsAtTheFirstProblemWithItsLineAndColumn)
{
    // Line and Column count from 1, and a column is a character, not a byte: in the first row a
    // two-byte letter stands before the bad character, which is still in column 2.
    struct Row { const char* Why; std::string Text; int Line; int Column; const char* Message; };
    const Row rows[] = {
        {"a character 1251 lacks, after Cyrillic", "\xD0\x90\xD0\x91\n\xD0\x92\xE2\x82\xB4", 2, 2, "U+20B4"},
        {"a CJK character", "ab\xE4\xB8\xAD", 1, 3, "U+4E2D"},
        {"the byte 0x98 has no character", "\xC2\x98", 1, 1, "U+0098"},
        {"an unknown escape", "x\\q", 1, 2, "unknown escape"},
        {"\\x without two digits", "\\x4", 1, 1, "two hexadecimal"},
        {"a backslash at the end", "a\\", 1, 2, "unknown escape"},
        {"not UTF-8: a lone continuation byte", "\n\n\x80", 3, 1, "not UTF-8"},
        {"not UTF-8: an overlong form", "\xC0\xAF", 1, 1, "not UTF-8"},
        {"not UTF-8: a cut sequence", "\xD0", 1, 1, "not UTF-8"},
        {"not UTF-8: a surrogate", "\xED\xA0\x80", 1, 1, "not UTF-8"},
        {"a byte order mark after the start", "A\xEF\xBB\xBF", 1, 2, "U+FEFF"},
        {"columns after a byte order mark count from the text", "\xEF\xBB\xBF" "ab\xE4\xB8\xAD", 1, 3, "U+4E2D"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        const auto result = ConvertText(row.Text);
        EXPECT_FALSE(result.Ok);
        // No partial result: the bytes are empty even where good text came before the problem, as
        // with "ab" in the second row.
        EXPECT_TRUE(result.Bytes.empty());
        EXPECT_EQ(result.Line, row.Line);
        EXPECT_EQ(result.Column, row.Column);
        EXPECT_NE(result.Message.find(row.Message), std::string::npos) << result.Message;
    }
}

// The system's conversion, in either tree: each byte of the upper half stands for one character
// of its own (1251 leaves one byte, 0x98, unused), and that character goes back to the byte;
// characters of no code page go nowhere.
TEST(CodePages, EveryCharacterOfTheUpperHalfGoesBackToItsByte)
{
    using slipctl::CodePage;
    for (const CodePage page : {CodePage::Windows1251, CodePage::Dos866}) {
        SCOPED_TRACE(static_cast<unsigned>(page));
        int held = 0;
        for (unsigned b = 0x80; b < 0x100; ++b) {
            const char32_t c = slipctl::CodePageToCodePoint(page, static_cast<std::uint8_t>(b));
            if (c == slipctl::kNoCharacter) {
                EXPECT_EQ(page == CodePage::Windows1251 ? 0x98u : 0u, b);
                continue;
            }
            std::uint8_t back = 0;
            EXPECT_TRUE(slipctl::CodePointToCodePage(page, c, back)) << std::hex << b;
            EXPECT_EQ(back, b) << std::hex << b;
            ++held;
        }
        EXPECT_EQ(held, page == CodePage::Windows1251 ? 127 : 128);
        std::uint8_t byte = 0;
        EXPECT_FALSE(slipctl::CodePointToCodePage(page, 0x20B4, byte)) << "the hryvnia sign";
        EXPECT_FALSE(slipctl::CodePointToCodePage(page, slipctl::kNoCharacter, byte));
    }
    struct Row { CodePage Page; std::uint8_t Byte; char32_t CodePoint; };
    // from: the code page charts of Windows 1251 and DOS 866
    for (const Row row : {Row{CodePage::Windows1251, 0xC0, 0x0410}, Row{CodePage::Windows1251, 0xFF, 0x044F},
                          Row{CodePage::Windows1251, 0xA8, 0x0401}, Row{CodePage::Windows1251, 0xB9, 0x2116},
                          Row{CodePage::Windows1251, 0x88, 0x20AC}, Row{CodePage::Dos866, 0x80, 0x0410},
                          Row{CodePage::Dos866, 0xAF, 0x043F}, Row{CodePage::Dos866, 0xE0, 0x0440},
                          Row{CodePage::Dos866, 0xF0, 0x0401}, Row{CodePage::Dos866, 0xFC, 0x2116},
                          Row{CodePage::Dos866, 0xB0, 0x2591}}) {
        EXPECT_EQ(slipctl::CodePageToCodePoint(row.Page, row.Byte), row.CodePoint)
            << static_cast<unsigned>(row.Page) << " " << std::hex << static_cast<unsigned>(row.Byte);
    }
}

// The byte 0xAB comes twice, once from the character « and once from the escape \xAB; only
// FromCharacter and CodePoint tell them apart.
TEST(TextNotation, TheObserverSeesEachByteWithItsOrigin)
{
    std::vector<slipctl::ConvertedByte> seen;
    // "{ESC}1", then "«", a line end, "\xAB" and "Я".
    const auto result = ConvertText("{ESC}1\xC2\xAB\n\\xAB\xD0\xAF",
                                    [&](const slipctl::ConvertedByte& byte) { seen.push_back(byte); });
    ASSERT_TRUE(result.Ok) << result.Message;
    struct Row { std::uint8_t Byte; bool FromCharacter; char32_t CodePoint; int Line; int Column; };
    const Row expected[] = {
        {0x1B, false, 0, 1, 1}, {'1', true, '1', 1, 6}, {0xAB, true, 0xAB, 1, 7}, {'\n', true, '\n', 1, 8},
        {0xAB, false, 0, 2, 1}, {0xDF, true, 0x42F, 2, 5},
    };
    // Must stop the test on a mismatch, since the loop uses the index of seen for expected too.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].Byte, expected[i].Byte);
        EXPECT_EQ(seen[i].FromCharacter, expected[i].FromCharacter);
        EXPECT_EQ(seen[i].CodePoint, expected[i].CodePoint);
        EXPECT_EQ(seen[i].Line, expected[i].Line);
        EXPECT_EQ(seen[i].Column, expected[i].Column);
    }
}
