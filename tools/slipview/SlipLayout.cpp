// Placing a slip's events on paper: lines, feeds, page breaks and margin marks.
#include "tools/slipview/SlipLayout.h"

#include "tools/slipview/Cp866.h"
#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/SlipDecoder.h"

namespace slipview {

namespace {

// Characters overprinted through CR beyond this many on one line are not drawn, so a line's
// buffer stays small whatever the stream holds.
constexpr std::size_t kMaxCellsPerLine = 8 * kColumns;
// Positions stop growing here, far below the int range, whatever the stream holds.
constexpr int kYLimit = 1 << 30;

// A character waits here until its line ends, because only then is the line's height known. Column
// counts normal-width cells, so a double-width character covers Column and Column + 1.
struct Cell {
    std::string Utf8;
    int Column;
    std::uint8_t Mode;
};

// Marks wait like cells, because their number can raise the height of the line.
struct PendingMark {
    MarkKind Kind;
    std::string Label;
};

// Turns events into canvas calls with a y_ that only grows. Text and marks gather in cells_ and
// marks_ until EndLine draws them, so Finish must follow the last event or an unfinished line is
// lost.
class Layout {
public:
    Layout(SlipCanvas& canvas, int maxHeight) : canvas_(canvas), maxHeight_(maxHeight) {}

    void On(const SlipEvent& e)
    {
        switch (e.Kind) {
        case EventKind::Text:
            for (char c : e.Bytes)
                Put(static_cast<std::uint8_t>(c), e.Mode);
            break;
        case EventKind::CarriageReturn: column_ = 0; break;
        case EventKind::LineFeed: EndLine(); break;
        case EventKind::Feed:
            if (e.Arg[0] == 0) {
                // Feeding 0 lines acts like CR: the cells stay buffered, and later text overprints
                // them.
                column_ = 0;
            } else {
                EndLine();
                // The first EndLine prints the buffered line and the others add blank ones: n = 3
                // prints it and feeds two more lines of 20 pixels.
                for (unsigned i = 1; i < e.Arg[0]; ++i)
                    EndLine();
            }
            break;
        case EventKind::EndOfForm:
        case EventKind::FormFeed:
            // A line holding text or only marks is closed first, so that the break falls below it.
            if (!cells_.empty() || !marks_.empty())
                EndLine();
            if (Visible(kLineHeight))
                canvas_.PageBreak(y_);
            Advance(kLineHeight);
            break;
        case EventKind::Pulse:
            // The lowest bit of m picks the label: 0 and 48 give DRW0, 1 and 49 give DRW1.
            AddMark(MarkKind::Pulse, "DRW" + std::to_string(e.Arg[0] & 1u));
            break;
        case EventKind::Bell: AddMark(MarkKind::Bell, "BEL"); break;
        // Mode changes need no state here, since each Text event carries its own mode.
        default: break;
        }
    }

    int Finish()
    {
        if (!cells_.empty() || !marks_.empty())
            EndLine();
        return y_ + kPadding;
    }

    bool Cut() const { return cut_; }

private:
    static int Width(std::uint8_t mode) { return (mode & kDoubleWidthBit) ? 2 : 1; }
    static int Height(std::uint8_t mode) { return (mode & kDoubleHeightBit) ? 2 : 1; }

    void Put(std::uint8_t byte, std::uint8_t mode)
    {
        // A normal character still fits at column 39, a double-width one does not (39 + 2 > 40). A
        // full line ends only when another character comes, so a line feed right after 40
        // characters adds no blank line.
        if (column_ + Width(mode) > kColumns)
            EndLine();  // the printer prints a full line and goes on with the next
        // Beyond 320 cells the character is dropped, but column_ still moves on, so lines wrap at
        // the same places.
        if (cells_.size() < kMaxCellsPerLine) {
            std::string utf8;
            AppendUtf8(Cp866ToCodePoint(byte), utf8);
            cells_.push_back({std::move(utf8), column_, mode});
        }
        column_ += Width(mode);
    }

    void Advance(int height) { y_ = y_ < kYLimit ? y_ + height : y_; }

    void AddMark(MarkKind kind, std::string label)
    {
        if (marks_.size() < kMaxMarksPerLine)
            marks_.push_back({kind, std::move(label)});
        else
            ++moreMarks_;
    }

    bool Visible(int height)
    {
        // Keeps kPadding free at the bottom: with a limit of 16384, a 20-pixel line is drawn only
        // if its top is at most 16354. cut_ stays set once anything has failed this test.
        if (y_ + height + kPadding <= maxHeight_)
            return true;
        cut_ = true;
        return false;
    }

    void EndLine()
    {
        int units = 1;
        for (const Cell& c : cells_)
            if (Height(c.Mode) > units)
                units = Height(c.Mode);
        const int textHeight = units * kLineHeight;
        // The count replaces the last mark kept, so it must include that one: of 10 marks 8 are
        // kept, moreMarks_ is 2, and the last becomes "+3" after seven drawn marks.
        if (moreMarks_ > 0)
            marks_.back() = {MarkKind::More, "+" + std::to_string(moreMarks_ + 1)};
        const int marksHeight = static_cast<int>(marks_.size()) * kMarkHeight;
        const int height = marksHeight > textHeight ? marksHeight : textHeight;
        if (Visible(height)) {
            // Glyphs get textHeight, not height, so on a line stretched by its marks the text
            // stays at the top.
            for (const Cell& c : cells_)
                canvas_.Glyph(c.Utf8, kMarginWidth + c.Column * kCellWidth, y_, textHeight, c.Mode);
            int markTop = y_;
            for (const PendingMark& m : marks_) {
                canvas_.Mark(m.Kind, markTop, m.Label);
                markTop += kMarkHeight;
            }
        }
        // Positions advance even when nothing was drawn, so the height returned covers the whole
        // slip.
        Advance(height);
        cells_.clear();
        marks_.clear();
        moreMarks_ = 0;
        column_ = 0;
    }

    SlipCanvas& canvas_;
    int maxHeight_;
    int y_ = kPadding;
    int column_ = 0;
    bool cut_ = false;
    std::vector<Cell> cells_;
    std::vector<PendingMark> marks_;
    std::size_t moreMarks_ = 0;
};
}  // namespace

int LayOutSlip(std::string_view bytes, SlipCanvas& canvas, int maxHeight, bool& cut)
{
    Layout layout(canvas, maxHeight);
    DecodeSlip(bytes, [&layout](const SlipEvent& e) { layout.On(e); });
    const int height = layout.Finish();
    // Read after Finish, because the last line may be the one that does not fit.
    cut = layout.Cut();
    return height;
}

}  // namespace slipview
