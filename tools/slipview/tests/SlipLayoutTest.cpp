// Where the layout puts lines and margin marks: every mark inside the line it belongs to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/slipview/SlipLayout.h"
#include "tools/slipview/tests/Receipts.h"
#include "tools/slipview/tests/Slips.h"

using namespace slipview;
using namespace slipview::testslips;

namespace {

// Records what the layout draws instead of painting it, so that places and modes can be compared
// as numbers. LayOutSlip reads the bytes and calls the canvas: RecordingCanvas keeps the tops of
// glyph lines and marks, CharacterCanvas keeps each character with its modes, and the labels of
// cuts. The mark tests call LayOutSlip without naming a paper; the others go through LayOut, which
// takes 80 mm paper unless told otherwise. Expected X values include the margin at the left.
struct Placed {
    std::string Label;
    int Top;
};

// Keeps the tops of glyph lines and of marks.
class RecordingCanvas : public SlipCanvas {
public:
    std::vector<int> LineTops;
    std::vector<Placed> Marks;
    void Glyph(const std::string&, int, int top, int, std::uint8_t) override
    {
        // Glyphs of one line share their top, so "next" adds one entry and not four.
        if (LineTops.empty() || LineTops.back() != top)
            LineTops.push_back(top);
    }
    void Mark(MarkKind, int top, const std::string& label) override { Marks.push_back({label, top}); }
    void PageBreak(int) override {}
};

}  // namespace

TEST(SlipLayout, MarksStayInTheirLineAndTheNextLineStartsBelowThem)
{
    // BEL, pulse 0, BEL, pulse 1 on one line, then text: four marks where a normal line holds two.
    const std::string bytes = Byte(0x07) + Pulse(0) + Byte(0x07) + Pulse(1) + "\nnext\n";
    RecordingCanvas canvas;
    bool cut = false;
    LayOutSlip(bytes, canvas, 100000, cut);
    ASSERT_EQ(canvas.Marks.size(), 4u);
    EXPECT_EQ(canvas.Marks[3].Label, "DRW1") << "the fourth mark is drawn";
    // The first line has marks but no glyphs, so the only top recorded is that of "next".
    ASSERT_EQ(canvas.LineTops.size(), 1u);
    const int nextLine = canvas.LineTops[0];
    // Top plus height is the lower edge of a mark; it may touch the next line's top but not pass
    // it.
    for (const Placed& mark : canvas.Marks)
        EXPECT_LE(mark.Top + kMarkHeight, nextLine) << mark.Label << " reaches into the next line";
}

TEST(SlipLayout, MarksBeyondTheMostOfALineAreCounted)
{
    std::string bytes;
    // Eleven bells on one line: seven marks keep their own label and the eighth reads "+4", as 7 +
    // 4 = 11. The expected label goes with a kMaxMarksPerLine of 8 and changes with it.
    for (int i = 0; i < 11; ++i)
        bytes += Byte(0x07);
    bytes += "x\n";
    RecordingCanvas canvas;
    bool cut = false;
    const int height = LayOutSlip(bytes, canvas, 100000, cut);
    ASSERT_EQ(canvas.Marks.size(), kMaxMarksPerLine);
    EXPECT_EQ(canvas.Marks.back().Label, "+4") << "the last mark stands for itself and three more";
    EXPECT_GE(height, static_cast<int>(kMaxMarksPerLine) * kMarkHeight);
}

namespace {

// One placed character, copied out of the callback. Underline is a number and not a flag: ESC - 2
// gives 2, the underline bit of ESC ! gives 1.
struct Drawn {
    std::string Utf8;
    int X, Top, ScaleX, ScaleY;
    bool Bold, Inverse, UpsideDown;
    int Underline, CellWidth;
};

class CharacterCanvas : public SlipCanvas {
public:
    std::vector<Drawn> Characters;
    std::vector<std::string> Cuts;
    void Character(const PlacedCharacter& c, int top, int) override
    {
        Characters.push_back({c.Utf8, c.X, top, c.ScaleX, c.ScaleY, c.Bold, c.Inverse, c.UpsideDown, c.Underline,
                              c.Font.Width});
    }
    void Mark(MarkKind, int, const std::string&) override {}
    void PageBreak(int) override {}
    void CutLine(int, const std::string& label) override { Cuts.push_back(label); }
};

// Returns the filled canvas and drops the cut flag, so a test that needs the flag has to call
// LayOutSlip itself.
CharacterCanvas LayOut(const std::string& bytes, const Paper& paper = ReceiptPaper(80))
{
    CharacterCanvas canvas;
    bool cut = false;
    LayOutSlip(bytes, paper, canvas, 1 << 20, cut);
    return canvas;
}

// Where the characters go and in which modes, on 80 mm paper (576 dots, font A 12, font B 9).
TEST(SlipLayout, PlacesCharactersByTheModesInForce)
{
    const int left = kMarginWidth;
    struct Row {
        const char* Name;
        std::string Bytes;
        // Index 1 shows how far the first character moved the position: b stands one cell, 12
        // dots, after a in font A.
        std::size_t Index;   // of the character looked at
        int X;
        int ScaleX, ScaleY;
    };
    // Two characters of font A take 24 dots, so centring starts at (576 - 24) / 2 = 276 and right
    // alignment at 552. GS ! holds width less one in the high half and height less one in the low
    // half: 0x12 is 2 wide and 3 high. Two tabs with stops at columns 3 and 10 end at 10 x 12 =
    // 120. Upside down, the first character takes the second cell. ESC @ discards the waiting x,
    // so index 1 is b.
    const Row rows[] = {
        {"left", "ab\n", 1, left + 12, 1, 1},
        {"centred", Esc('a', Byte(1)) + "ab\n", 0, left + (576 - 24) / 2, 1, 1},
        {"right", Esc('a', Byte(2)) + "ab\n", 0, left + 576 - 24, 1, 1},
        {"GS ! 8 x 8", Gs('!', Byte(0x77)) + "ab\n", 1, left + 96, 8, 8},
        {"GS ! 2 wide 3 high", Gs('!', Byte(0x12)) + "a\n", 0, left, 2, 3},
        {"ESC ! double both", Esc('!', Byte(0x30)) + "ab\n", 1, left + 24, 2, 2},
        {"font B", Esc('M', Byte(1)) + "ab\n", 1, left + 9, 1, 1},
        {"right spacing", Esc(' ', Byte(3)) + "ab\n", 1, left + 15, 1, 1},
        {"default tab", "a" + Byte(9) + "b\n", 1, left + 8 * 12, 1, 1},
        {"tab stops", Esc('D', Byte(3) + Byte(10) + Byte(0)) + Byte(9) + Byte(9) + "b\n", 0, left + 120, 1, 1},
        {"absolute position", Esc('$', Le16(100)) + "b\n", 0, left + 100, 1, 1},
        {"left margin", Gs('L', Le16(40)) + "b\n", 0, left + 40, 1, 1},
        {"upside down mirrors the line", Esc('{', Byte(1)) + "ab\n", 0, left + 12, 1, 1},
        {"ESC @ resets the modes and drops the line", Gs('!', Byte(0x11)) + "x" + Esc('@') + "ab\n", 1, left + 12, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const CharacterCanvas c = LayOut(row.Bytes);
        // Stops the test before the index below could run past the end.
        ASSERT_GT(c.Characters.size(), row.Index);
        const Drawn& d = c.Characters[row.Index];
        EXPECT_EQ(d.X, row.X);
        EXPECT_EQ(d.ScaleX, row.ScaleX);
        EXPECT_EQ(d.ScaleY, row.ScaleY);
    }
}

TEST(SlipLayout, EmphasisAndCutsAreDrawn)
{
    // Each mode is on for one letter and off again before the next, so indexes 0 to 3 are b, u, i
    // and e. 0x88 is 0x80, underline, with 0x08, bold, which is why e is checked for both.
    const CharacterCanvas c = LayOut(Esc('E', Byte(1)) + "b" + Esc('E', Byte(0)) + Esc('-', Byte(2)) + "u" +
                                     Esc('-', Byte(0)) + Gs('B', Byte(1)) + "i" + Gs('B', Byte(0)) +
                                     Esc('!', Byte(0x88)) + "e" + Esc('!', Byte(0)) + "\n" + Gs('V', Byte(1)) + Esc('i'));
    ASSERT_EQ(c.Characters.size(), 4u);
    EXPECT_TRUE(c.Characters[0].Bold);
    EXPECT_EQ(c.Characters[1].Underline, 2);
    EXPECT_TRUE(c.Characters[2].Inverse);
    EXPECT_TRUE(c.Characters[3].Bold);
    EXPECT_EQ(c.Characters[3].Underline, 1);
    EXPECT_EQ(c.Cuts, (std::vector<std::string>{"partial cut", "cut"}));
}

// A line holds the columns of its paper and font; one character more goes on the next line.
TEST(SlipLayout, ALineHoldsThePapersColumns)
{
    struct Row {
        const char* Name;
        Paper OnPaper;
        std::string Font;
        std::size_t Columns;
    };
    // 576 dots hold 576 / 12 = 48 columns of font A and 576 / 9 = 64 of font B. On 58 mm paper 32
    // columns of font A take 384 dots; there 42 of font B take 378, and a 43rd would need 387.
    const Row rows[] = {
        {"slip", SlipPaper(), "", 40},
        {"80 mm font A", ReceiptPaper(80), Esc('M', Byte(0)), 48},
        {"80 mm font B", ReceiptPaper(80), Esc('M', Byte(1)), 64},
        {"58 mm font A", ReceiptPaper(58), Esc('M', Byte(0)), 32},
        {"58 mm font B", ReceiptPaper(58), Esc('M', Byte(1)), 42},
        {"42 columns", ColumnsPaper(42), "", 42},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const CharacterCanvas c = LayOut(row.Font + std::string(row.Columns + 1, 'x') + "\n", row.OnPaper);
        ASSERT_EQ(c.Characters.size(), row.Columns + 1);
        EXPECT_EQ(c.Characters[row.Columns - 1].Top, c.Characters[0].Top);
        EXPECT_GT(c.Characters[row.Columns].Top, c.Characters[0].Top);
        // Paper::Columns must agree with where the layout breaks the line. The last byte of the
        // ESC M command is the font number; an empty command stands for font 0.
        EXPECT_EQ(row.OnPaper.Columns(row.Font.empty() ? 0 : row.Font.back()), static_cast<int>(row.Columns));
    }
}

}  // namespace
