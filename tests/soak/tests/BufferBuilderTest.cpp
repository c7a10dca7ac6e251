// The soak's prediction of the SP-298's port writes, against the printer's documented
// examples: if the prediction were wrong, the soak would report faults that are not there or
// miss those that are.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/soak/BufferBuilder.h"
#include "tests/support/HexText.h"

namespace soak {
namespace {

using testing_support::HexText;

// Passes as hexadecimal text, writes separated by " | ", passes by " || ".
std::string Writes(const ExpectedPrint& print)
{
    std::string text;
    for (std::size_t p = 0; p < print.Passes.size(); ++p) {
        // The separator depends on the pass's position, not its content, so an empty last pass
        // still shows: the row that closes with Split(-1) ends in " || " with nothing after it.
        if (p > 0)
            text += " || ";
        for (std::size_t w = 0; w < print.Passes[p].size(); ++w)
            text += (w > 0 ? " | " : "") + HexText(print.Passes[p][w]);
    }
    return text;
}

// One row: the calls made on a builder, and the two results they must give, the bytes handed to
// the printer and the port writes expected from them.
struct BuildCase {
    const char* Name;
    PrinterProfile Profile;
    // What the chained calls return is dropped, so they must act on the builder passed in; the
    // test calls Finish on that one.
    std::function<void(BufferBuilder&)> Build;
    // Holds commands that send nothing too: ESC '=' stands here as 1B 3D but adds no byte to
    // Writes.
    const char* Input;   // in hexadecimal
    // Compared as text, so where one write ends and the next begins counts as much as the bytes.
    const char* Writes;  // as Writes() shows them
};

// Print mode base 1 (ESC '1' gives 1B 21 01), end-of-form option 0 (1B 46 00), commands through
// PrintEscapeSeq, which separates them from the text.
const PrinterProfile kEscape{1, 0, true};
// The same settings without PrintEscapeSeq: a pass stays one write, whatever mix of text and
// commands it holds.
const PrinterProfile kMemory{1, 0, false};

// The first two rows make the same calls under both profiles. With PrintEscapeSeq the slip becomes
// five writes, and neighbouring commands share one: Feed(2) and FormFeed give 1B 64 02 1B 46 00 0C
// 1B 71. Without it the same bytes form a single write.
const BuildCase kCases[] = {
    // The README's sample slip: ESC '1' AB CR LF ESC '5' C CR LF ESC 'P' 2 ESC 00 ESC '9'.
    {"sample slip, commands through PrintEscapeSeq", kEscape,
     [](BufferBuilder& b) { b.Initialize().Text("AB\r\n").DoubleWidth(true).Text("C\r\n").Feed(2).FormFeed(); },
     "1B 31 41 42 0D 0A 1B 35 43 0D 0A 1B 50 32 1B 00 1B 39",
     "1B 21 01 | 41 42 0D 0A | 1B 21 21 | 43 0D 0A | 1B 64 02 1B 46 00 0C 1B 71"},
    {"sample slip, everything through Print", kMemory,
     [](BufferBuilder& b) { b.Initialize().Text("AB\r\n").DoubleWidth(true).Text("C\r\n").Feed(2).FormFeed(); },
     "1B 31 41 42 0D 0A 1B 35 43 0D 0A 1B 50 32 1B 00 1B 39",
     "1B 21 01 41 42 0D 0A 1B 21 21 43 0D 0A 1B 64 02 1B 46 00 0C 1B 71"},
    {"print modes after ESC '1': 5 3 4 2", kEscape,
     [](BufferBuilder& b) {
         // Double width adds 20 and double height 10 to the base 01, and each change sends the
         // whole mode again: 01, 21, 31, 11, 01.
         b.Initialize().DoubleWidth(true).DoubleHeight(true).DoubleWidth(false).DoubleHeight(false);
     },
     "1B 31 1B 35 1B 33 1B 34 1B 32", "1B 21 01 1B 21 21 1B 21 31 1B 21 11 1B 21 01"},
    {"a line end opens a doubled width, so ESC '3' sets both bits", kEscape,
     [](BufferBuilder& b) { b.Initialize().DoubleWidth(true).Text("A\n").DoubleHeight(true); },
     "1B 31 1B 35 41 0A 1B 33", "1B 21 01 1B 21 21 | 41 0A | 1B 21 31"},
    {"a size already in force is skipped and does not end the text", kEscape,
     [](BufferBuilder& b) { b.Initialize().Text("A").DoubleWidth(false).Text("B"); }, "1B 31 41 1B 34 42",
     "1B 21 01 | 41 42"},
    {"a command that prints nothing still ends the text before it", kEscape,
     [](BufferBuilder& b) { b.Initialize().Text("A").NoOutput().Text("B"); }, "1B 31 41 1B 3D 42",
     "1B 21 01 | 41 | 42"},
    {"feed counts: 300 feeds the most, 255 lines, -1 nothing", kEscape,
     [](BufferBuilder& b) { b.Feed(300).Feed(-1).Feed(7); }, "1B 50 33 30 30 1B 00 1B 50 2D 31 1B 00 1B 50 37 1B 00",
     "1B 64 FF 1B 64 07"},
    {"drawer, bell, hexadecimal bytes, end of form with option 1", PrinterProfile{0, 1, true},
     [](BufferBuilder& b) { b.Drawer().Bell().HexBytes("\x41\x1B").FormFeed(); },
     "1B 3C 1B 3A 1B 54 34 31 20 31 42 1B 00 1B 39", "1B 70 00 30 EF 07 41 1B 1B 46 01 0C 1B 71"},
    {"print mode base 0", PrinterProfile{0, 0, true}, [](BufferBuilder& b) { b.Initialize().DoubleWidth(true); },
     "1B 31 1B 35", "1B 21 00 1B 21 20"},
    {"code page 1251 to 866, byte 0 dropped", kMemory,
     [](BufferBuilder& b) { b.Text(std::string("\xC0\xFF\xB9\xB2\x41\x0A\xA9\x00\xA8", 9)); },
     "C0 FF B9 B2 41 0A A9 00 A8", "80 EF FC 49 41 0A A9 F0"},
    {"ESC 'W' -1 ends the pass at its closing ESC", kEscape,
     [](BufferBuilder& b) { b.Initialize().Text("A").Split(-1).Text("B"); }, "1B 31 41 1B 57 2D 31 1B 1B 42",
     "1B 21 01 | 41 || 42"},
    {"without PrintEscapeSeq each pass is one write", kMemory,
     [](BufferBuilder& b) { b.Initialize().Text("A").Split(5).Text("B").Split(-1); },
     "1B 31 41 1B 57 35 1B 1B 42 1B 57 2D 31 1B 1B", "1B 21 01 41 || 42 || "},
};

TEST(BufferBuilderTest, PredictsThePrintersWrites)
{
    for (const BuildCase& c : kCases) {
        // A new builder for each row, so no print mode or open text carries over from the row
        // before.
        BufferBuilder builder(c.Profile);
        c.Build(builder);
        const ExpectedPrint print = builder.Finish();
        EXPECT_EQ(HexText(print.Input), c.Input) << c.Name;
        EXPECT_EQ(Writes(print), c.Writes) << c.Name;
    }
}

}  // namespace
}  // namespace soak
