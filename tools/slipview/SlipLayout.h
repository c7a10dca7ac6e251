// Places the events of a slip on paper: a fixed grid of character cells, lines as high as their
// tallest character, feeds, page breaks and margin marks.  Knows nothing of how it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/slipview/SlipEvents.h"

namespace slipview {

constexpr int kColumns = 40;        // characters of normal width on one line
constexpr int kCellWidth = 10;      // pixels
constexpr int kLineHeight = 20;     // pixels of a normal line, spacing included
constexpr int kMarginWidth = 56;    // left margin holding the marks
constexpr int kPadding = 10;
constexpr int kPictureWidth = kMarginWidth + kColumns * kCellWidth + kPadding;
constexpr int kMarkHeight = kLineHeight / 2;  // marks stack in the margin, two to a normal line
constexpr std::size_t kMaxMarksPerLine = 8;   // beyond them the last mark counts the rest: "+3"

enum class MarkKind { Pulse, Bell, More };

// What the layout draws; one implementation measures, one paints.
class SlipCanvas {
public:
    virtual ~SlipCanvas() = default;
    // One character (UTF-8) whose cell starts at x, on a line whose top is y.
    virtual void Glyph(const std::string& utf8, int x, int top, int lineHeight, std::uint8_t mode) = 0;
    virtual void Mark(MarkKind kind, int top, const std::string& label) = 0;
    virtual void PageBreak(int top) = 0;
};

// Lays bytes out on canvas; answers the height the picture needs.  A line is as high as its
// tallest character and at least as high as its marks, so that no mark leaves its line.
// Nothing is drawn below maxHeight; cut is set when something would have been.
int LayOutSlip(std::string_view bytes, SlipCanvas& canvas, int maxHeight, bool& cut);

}  // namespace slipview
