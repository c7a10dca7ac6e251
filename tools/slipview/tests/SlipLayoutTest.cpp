// Where the layout puts lines and margin marks: every mark inside the line it belongs to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/slipview/SlipLayout.h"
#include "tools/slipview/tests/Slips.h"

using namespace slipview;
using namespace slipview::testslips;

namespace {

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
    ASSERT_EQ(canvas.LineTops.size(), 1u);
    const int nextLine = canvas.LineTops[0];
    for (const Placed& mark : canvas.Marks)
        EXPECT_LE(mark.Top + kMarkHeight, nextLine) << mark.Label << " reaches into the next line";
}

TEST(SlipLayout, MarksBeyondTheMostOfALineAreCounted)
{
    std::string bytes;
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
