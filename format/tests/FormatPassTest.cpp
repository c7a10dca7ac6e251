// One pass over a print buffer: the grammar, chunking by mode, the width and height states
// and the growth of the output block.
#include "format/FormatPass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "format/Commands.h"
#include "format/tests/RecordingPrinter.h"

namespace {

using namespace std::string_literals;
using format_test::RecordingPrinter;

// ExpandCommand calls as "code:argument", the end-of-pass code shown as "end".
std::vector<std::string> ExpandLog(const RecordingPrinter& printer)
{
    std::vector<std::string> log;
    for (const format_test::ExpandCall& call : printer.Expanded) {
        // Other codes appear as the raw character, so ESC ESC is logged as "\x1b:".
        const std::string code = call.Code == format::command::kEndOfPass ? "end" : std::string(1, static_cast<char>(call.Code));
        log.push_back(code + ":" + call.Argument);
    }
    return log;
}

struct GrammarCase {
    const char* Name;
    std::string Input;
    std::string Printed;
    // The closing "end" entry belongs to each list, even for an empty buffer, and carries the last
    // argument collected in the pass.
    std::vector<std::string> Commands;
};

// In ESC "P3" ESC "xABC" the second ESC closes the argument "3", 'x' is consumed and "ABC" is
// text; the end-of-pass call then still sees "3". Literals are split after hexadecimal escapes
// such as "\x0c" "AB", because A and B would otherwise be read as further digits of the escape.
// The s suffix keeps embedded 0 bytes that a plain literal would end at.
const GrammarCase kGrammarCases[] = {
    {"text only", "AB", "AB", {"end:"}},
    {"immediate command, then text", ESC "9" "AB", "\x0c" "AB", {"9:", "end:"}},
    {"the byte after a closing ESC is consumed", ESC "P3" ESC "xABC", "\r\n\r\n\r\nABC", {"P:3", "end:3"}},
    {"closing ESC as the last byte", "A" ESC "P2" ESC, "A\r\n\r\n", {"P:2", "end:2"}},
    {"empty argument", ESC "P" ESC "xA", "A", {"P:", "end:"}},
    {"ESC as the last byte is dropped", "AB" ESC, "AB", {"end:"}},
    {"an argument without its closing ESC is dropped", "AB" ESC "P3", "AB", {"end:3"}},
    {"ESC ESC is command 27", ESC ESC "AB", "AB", {"\x1b:", "end:"}},
    {"ESC ESC, then a command", ESC ESC ESC "9", "\x0c", {"\x1b:", "9:", "end:"}},
    {"immediate commands back to back", ESC "9" ESC "9", "\x0c\x0c", {"9:", "9:", "end:"}},
    {"0x4F is immediate, 0x50 takes an argument", ESC "OP" ESC "PQ" ESC "_R", "PR", {"O:", "P:Q", "end:Q"}},
    {"0 bytes are dropped in text", "A\0B\0"s, "AB", {"end:"}},
    {"0, CR and LF stay in an argument", ESC "T1B\0\r\n"s ESC "x", "\x1b", {"T:1B\0\r\n"s, "end:1B\0\r\n"s}},
    {"unknown argument command", ESC "xhello" ESC "!A", "A", {"x:hello", "end:hello"}},
    {"the end-of-pass code inside a buffer", ESC "\xa0" "zz" ESC "-A", "A", {"end:zz", "end:zz"}},
    {"'W' 0 neither pauses nor splits", "ab" ESC "W0" ESC "9cd", "abcd", {"W:0", "end:0"}},
    {"empty buffer", "", "", {"end:"}},
};

TEST(FormatPass, Grammar)
{
    for (const GrammarCase& c : kGrammarCases) {
        RecordingPrinter printer;
        format::tPrintBuffers queue;
        std::int32_t position = 0;
        // An impossible starting value, so the later check for 0 proves that the pass itself
        // writes the pause.
        std::int32_t pause = -99;
        printer.FormatBuffer(reinterpret_cast<const std::uint8_t*>(c.Input.data()),
                             static_cast<std::int32_t>(c.Input.size()), queue, position, pause);
        std::string printed(static_cast<std::size_t>(queue.Total()), '\0');
        // Taking the address of element 0 is valid for an empty string too, which the empty-buffer
        // row needs.
        queue.CopyTo(reinterpret_cast<std::uint8_t*>(&printed[0]));
        EXPECT_EQ(printed, c.Printed) << c.Name;
        EXPECT_EQ(ExpandLog(printer), c.Commands) << c.Name;
        // A position beyond the end is accepted as well; what matters is that the whole input was
        // used up in one pass.
        EXPECT_GE(position, static_cast<std::int32_t>(c.Input.size())) << c.Name;
        EXPECT_EQ(pause, 0) << c.Name;
    }
}

TEST(FormatPass, TextIsTranslatedArgumentsAreNot)
{
    RecordingPrinter printer;
    // 'a' becomes 'b' and 'z' becomes 0, which is dropped like a 0 byte in the text itself.
    printer.Translate = [](std::uint8_t b) -> std::uint8_t { return b == 'a' ? 'b' : b == 'z' ? 0 : b; };
    ASSERT_TRUE(format_test::PrintText(printer, "az" ESC "Taa" ESC "x"));
    // The argument "aa" gives the byte 0xAA. Had it been translated first, it would have been "bb"
    // and given 0xBB.
    EXPECT_EQ(printer.Printed(), "b\xaa");
    // The first logged call is the 'T' command; the end-of-pass call comes after it.
    EXPECT_EQ(printer.Expanded.front().Argument, "aa");
}

// A model's end-of-pass bytes come last in every pass.
class EndOfPassPrinter : public RecordingPrinter {
public:
    // The base runs first because it replaces the expansion; done the other way round, the "#"
    // would be lost.
    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override
    {
        RecordingPrinter::ExpandCommand(code, argument, expansion);
        if (code == format::command::kEndOfPass)
            expansion = "#";
    }
};

TEST(FormatPass, EveryPassEndsWithTheEndOfPassCode)
{
    EndOfPassPrinter printer;
    // "W-1" ends the first pass after "ab". The next pass begins with the ESC that closed the
    // argument, so '9' is carried out as a command here, whereas after "W0" in the grammar table
    // it is merely consumed. The unfinished 'P' at the end adds no bytes, but its pass still gets
    // its "#".
    ASSERT_TRUE(format_test::PrintText(printer, "ab" ESC "W-1" ESC "9cd" ESC "P"));
    EXPECT_EQ(printer.Events, (std::vector<std::string>{"out ab#", "out \x0c" "cd#"}));
}

struct ChunkCase {
    const char* Name;
    bool Escape;
    bool EndOnText;
    std::uint8_t WidthState;
    std::string Input;
    // Each pair is a chunk's bytes and its mode: 1 for a chunk begun by a command, 0 for text or
    // for output that is not split.
    std::vector<std::pair<std::string, std::int32_t>> Chunks;
};

// Chunks close where text and commands meet, provided Escape is set. With EndOnText off, text
// after a command joins the command's chunk and takes its mode 1, while a command still closes a
// text chunk. The '=' row shows that the command itself closes the chunk, not its bytes: it
// expands to nothing, yet "AB" and "CD" stay apart. A size command skipped because its state is
// already set leaves "ABCD" whole.
const ChunkCase kChunkCases[] = {
    {"text, command, text", true, true, 0, "AB" ESC "9" "CD", {{"AB", 0}, {"\x0c", 1}, {"CD", 0}}},
    {"one chunk without escape output", false, true, 0, "AB" ESC "9" "CD", {{"AB\x0c" "CD", 0}}},
    {"commands only", true, true, 0, ESC "9" ESC ":", {{"\x0c\x07", 1}}},
    {"text only", true, true, 0, "ABC", {{"ABC", 0}}},
    {"text that does not end a command chunk", true, false, 0, "AB" ESC "9" "CD", {{"AB", 0}, {"\x0c" "CD", 1}}},
    {"a command without bytes still closes the text chunk", true, true, 0, "AB" ESC "=" "CD", {{"AB", 0}, {"CD", 0}}},
    {"a skipped size command keeps the chunk", true, true, format::kSizeNormal, "AB" ESC "4" "CD", {{"ABCD", 0}}},
    {"a carried-out size command closes it", true, true, format::kSizeOpen, "AB" ESC "4" "CD", {{"AB", 0}, {"CD", 0}}},
};

TEST(FormatPass, Chunks)
{
    for (const ChunkCase& c : kChunkCases) {
        RecordingPrinter printer;
        printer.Escape = c.Escape;
        printer.EndOnText = c.EndOnText;
        printer.WidthState = c.WidthState;
        format::tPrintBuffers queue;
        std::int32_t position = 0;
        std::int32_t pause = 0;
        printer.FormatBuffer(reinterpret_cast<const std::uint8_t*>(c.Input.data()),
                             static_cast<std::int32_t>(c.Input.size()), queue, position, pause);
        std::vector<std::pair<std::string, std::int32_t>> chunks;
        for (std::size_t i = 0; i < queue.ChunkCount(); ++i)
            chunks.emplace_back(queue.Chunk(i).Text(), queue.Chunk(i).Mode);
        EXPECT_EQ(chunks, c.Chunks) << c.Name;
        // CommandMode follows Escape and not the mode of the last chunk: the first row ends with a
        // chunk of mode 0 and still leaves 1.
        EXPECT_EQ(printer.CommandMode, c.Escape ? 1 : 0) << c.Name;
    }
}

struct StateCase {
    const char* Name;
    // The states belong to the printer and not to a document, so a second document begins with
    // what the first one left.
    std::vector<std::string> Documents;  // printed in turn on one new printer
    std::string SizeCommands;            // the size commands carried out, in order
    // Here and in Height, 2 stands for normal size, 1 for double size and 0 for a state that no
    // command has set yet.
    std::uint8_t Width;
    std::uint8_t Height;
    std::map<std::uint8_t, std::uint8_t> Translation;
};

// '2' and '3' set the height, '4' and '5' the width, and a size command is skipped when its state
// already holds. In ESC "5" "a\r" ESC "5" the first '5' sets width 1, the CR ends it, and the
// second '5' is carried out again, giving "55"; without the CR the result is "5". Only line ends
// in the text count, judged after translation: 'L' turned into LF ends double size, a CR turned
// into 'r' does not.
const StateCase kStateCases[] = {
    {"a new printer carries out normal size", {ESC "2" ESC "4"}, "24", 2, 2, {}},
    {"normal width twice", {ESC "4" "a" ESC "4"}, "4", 2, 0, {}},
    {"double width twice", {ESC "5" "a" ESC "5"}, "5", 1, 0, {}},
    {"double width ends at CR", {ESC "5" "a\r" ESC "5"}, "55", 1, 0, {}},
    {"double height ends at LF", {ESC "3" "a\n" ESC "3"}, "33", 0, 1, {}},
    {"a line end leaves the state open", {ESC "5" "\n" ESC "4"}, "54", 2, 0, {}},
    {"a line end keeps normal size", {ESC "4" ESC "2" "\r\n" ESC "4" ESC "2"}, "42", 2, 2, {}},
    {"'1' sets normal size", {ESC "5" ESC "3" ESC "1" ESC "2" ESC "4"}, "53", 2, 2, {}},
    {"states carry over to the next document", {ESC "5" ESC "3" "a", ESC "5" ESC "3"}, "53", 1, 1, {}},
    {"a line end in one document opens the next", {ESC "5" "a\r", ESC "5"}, "55", 1, 0, {}},
    {"a line end in an argument does not count", {ESC "5" ESC "Pq\r" ESC "x" ESC "5"}, "5", 1, 0, {}},
    {"a line end from an expansion does not count", {ESC "5" ESC "P1" ESC "x" ESC "5"}, "5", 1, 0, {}},
    {"a byte translated to LF ends double size", {ESC "5" "L" ESC "5"}, "55", 1, 0, {{'L', '\n'}}},
    {"a CR translated to another byte does not", {ESC "5" "\r" ESC "5"}, "5", 1, 0, {{'\r', 'r'}}},
    {"a CR translated to 0 is dropped", {ESC "3" "\r" ESC "3"}, "3", 0, 1, {{'\r', 0}}},
};

TEST(FormatPass, WidthAndHeightStates)
{
    for (const StateCase& c : kStateCases) {
        RecordingPrinter printer;
        const std::map<std::uint8_t, std::uint8_t> table = c.Translation;
        printer.Translate = [table](std::uint8_t b) {
            // A byte without an entry translates to itself.
            const auto found = table.find(b);
            return found != table.end() ? found->second : b;
        };
        for (const std::string& document : c.Documents)
            ASSERT_TRUE(format_test::PrintText(printer, document)) << c.Name;
        std::string sizeCommands;
        // Skipped size commands are not expanded and so are absent here. The filter drops the
        // remaining codes, such as '1', 'P' and the end-of-pass code.
        for (const char code : printer.ExpandedCodes())
            if (code >= '2' && code <= '5')
                sizeCommands.push_back(code);
        EXPECT_EQ(sizeCommands, c.SizeCommands) << c.Name;
        EXPECT_EQ(int{printer.WidthState}, int{c.Width}) << c.Name;
        EXPECT_EQ(int{printer.HeightState}, int{c.Height}) << c.Name;
    }
}

// A size command's expansion sees the state it sets.
class WidthEchoPrinter : public RecordingPrinter {
public:
    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override
    {
        RecordingPrinter::ExpandCommand(code, argument, expansion);
        if (code == format::command::kNormalWidth || code == format::command::kDoubleWidth)
            expansion = std::to_string(WidthState);
    }
};

TEST(FormatPass, SizeCommandsSeeTheirNewState)
{
    WidthEchoPrinter printer;
    // '5' sets the width state to 1 and '4' sets it to 2, so the echoes read "12". If the state
    // were set after the expansion, they would read "01".
    ASSERT_TRUE(format_test::PrintText(printer, ESC "5" ESC "4"));
    EXPECT_EQ(printer.Printed(), "12");
}

struct GrowthCase {
    const char* Name;
    std::int32_t TextBytes;
    // How many times the printer writes each byte, which makes the output larger than the input.
    int PutCharCopies;
    std::int32_t Capacity;
};

// The block is the printer's and is kept from print to print; when full it grows by half.
const GrowthCase kGrowthCases[] = {
    {"nothing to collect, nothing allocated", 0, 1, 0},
    {"100 bytes", 100, 1, 1008},
    {"1007 bytes fit the first block", 1007, 1, 1008},
    {"the 1008th byte grows the block by half", 1008, 1, 1512},
    {"1009 bytes round up to 2048 less 16", 1009, 1, 2032},
    {"5000 bytes", 5000, 1, 6128},
    {"5000 bytes written twice grow the block twice", 5000, 2, 13788},       // 6128, 9192, 13788
    {"5000 bytes written four times grow it three times", 5000, 4, 20682},   // ..., 20682
};

// The input length decides the first block, and output beyond it forces the growth. With 5000
// bytes written twice, 10000 bytes pass 6128 and then 9192, ending at 13788; four times makes
// 20000, which passes 13788 too and ends at 20682.
TEST(FormatPass, OutputBlockGrowth)
{
    for (const GrowthCase& c : kGrowthCases) {
        RecordingPrinter printer;
        printer.PutCharCopies = c.PutCharCopies;
        const std::string text(static_cast<std::size_t>(c.TextBytes), 't');
        format::tPrintBuffers queue;
        std::int32_t position = 0;
        std::int32_t pause = 0;
        printer.FormatBuffer(reinterpret_cast<const std::uint8_t*>(text.data()), c.TextBytes, queue, position, pause);
        EXPECT_EQ(queue.Open().Capacity(), c.Capacity) << c.Name;
        EXPECT_EQ(queue.Total(), c.TextBytes * c.PutCharCopies) << c.Name;
        // The same pass again into the emptied queue needs no more room.
        queue.Clear();
        // The first pass left the position at the end of the text, so it has to return to 0 for
        // the text to be read again.
        position = 0;
        printer.FormatBuffer(reinterpret_cast<const std::uint8_t*>(text.data()), c.TextBytes, queue, position, pause);
        EXPECT_EQ(queue.Open().Capacity(), c.Capacity) << c.Name << ", second pass";
    }
}

TEST(FormatPass, PutCharMayWriteUpTo256Bytes)
{
    RecordingPrinter printer;
    printer.PutCharCopies = 300;  // the base PutChar stops at the buffer's end
    ASSERT_TRUE(format_test::PrintText(printer, "ab"));
    // The limit applies to each byte separately: 'b' again gets all 256 places after 'a' has
    // filled them.
    EXPECT_EQ(printer.Printed(), std::string(256, 'a') + std::string(256, 'b'));
}

}  // namespace

// A translation that follows the character sets: the table is built again when they change
// between prints, and '@' and 'A' switch tables inside a pass.
class ListPrinter : public RecordingPrinter {
public:
    std::uint8_t TranslateChar(std::uint8_t byte) override
    {
        // Any active set other than 0 uses the lists of set 1.
        const format::tCharacterSet& set = CharSets[ActiveCharSet != 0 ? 1 : 0];
        const std::size_t at = set.FromChars.View().find(static_cast<char>(byte));
        // An absent byte gives npos, which is larger than any size, so this one comparison covers
        // both a byte not listed and a ToChars shorter than FromChars. Both leave the byte as it
        // is.
        return at < set.ToChars.Size() ? static_cast<std::uint8_t>(set.ToChars.View()[at]) : byte;
    }
};

TEST(FormatPass, TranslationFollowsTheCharacterSets)
{
    ListPrinter printer;
    printer.CharSets[0].FromChars.Store("a");
    printer.CharSets[0].ToChars.Store("b");
    printer.CharSets[1].FromChars.Store("a");
    printer.CharSets[1].ToChars.Store("c");
    // Set 0 turns "aa" into "bb", 'A' switches to set 1 for "cc", and '@' switches back for the
    // last "b". The select sequences are empty, so the switches print nothing themselves.
    ASSERT_TRUE(format_test::PrintText(printer, "aa" ESC "A" "aa" ESC "@" "a"));
    EXPECT_EQ(printer.Printed(), "bbccb");
    // Only the list's content changes; the active set stays 0. A table kept from the first print
    // would give "b" instead of "d".
    printer.CharSets[0].ToChars.Store("d");
    ASSERT_TRUE(format_test::PrintText(printer, "a"));
    EXPECT_EQ(printer.Printed(), "bbccbd") << "a changed list is seen by the next pass";
}

// A PutChar that does not write every byte as it is gets called for every output byte, text
// and expansions alike, even when the class does not ask for calls per byte.
class BracketingPutChar : public RecordingPrinter {
public:
    void PutChar(std::uint8_t byte, format::tPutCharBuffer& buffer, std::int32_t& count) override
    {
        // One input byte becomes three output bytes. count is advanced past each byte written, and
        // the return keeps the base from adding a fourth.
        if (byte == 'x') {
            buffer[static_cast<std::size_t>(count++)] = '<';
            buffer[static_cast<std::size_t>(count++)] = 'x';
            buffer[static_cast<std::size_t>(count++)] = '>';
            return;
        }
        TSimplePrinter::PutChar(byte, buffer, count);
    }
};

TEST(FormatPass, APutCharOfItsOwnIsCalledForEveryByte)
{
    BracketingPutChar printer;
    // The 'x' comes once from text, once from the expansion of "78", which is its hexadecimal
    // code, and once from text after the consumed '-'. All three are bracketed.
    ASSERT_TRUE(format_test::PrintText(printer, "axa" ESC "T78" ESC "-x"));
    EXPECT_EQ(printer.Printed(), "a<x>a<x><x>");
}
