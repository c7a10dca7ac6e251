// Places the events of a slip on paper: characters in the size, font and emphasis in force,
// lines as high as their tallest character (and at least the line spacing), alignment, margins
// and tabs, images, barcodes and 2D codes as their dots, feeds, page breaks, cuts and margin
// marks.  Knows nothing of how it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/slipview/DotImage.h"
#include "tools/slipview/Paper.h"
#include "tools/slipview/SlipEvents.h"

namespace slipview {

// The SP-298 slip's grid (the default paper).
constexpr int kColumns = 40;        // characters of normal width on one line
constexpr int kCellWidth = 10;      // pixels
constexpr int kLineHeight = 20;     // pixels of a normal line, spacing included
constexpr int kMarginWidth = 56;    // left margin holding the marks
constexpr int kPadding = 10;
constexpr int kPictureWidth = kMarginWidth + kColumns * kCellWidth + kPadding;
constexpr int kMarkHeight = kLineHeight / 2;  // marks stack in the margin, two to a normal line
constexpr std::size_t kMaxMarksPerLine = 8;   // beyond them the last mark counts the rest: "+3"

// The width of the picture of a slip on paper.
inline int PictureWidth(const Paper& paper)
{
    return kMarginWidth + paper.Dots + kPadding;
}

enum class MarkKind { Pulse, Bell, More, Note };

// One character where it is drawn, in the modes it was printed in.
struct PlacedCharacter {
    std::string Utf8;
    int X;                  // the left of its cell
    FontCell Font;
    int ScaleX = 1;
    int ScaleY = 1;
    bool Bold = false;
    int Underline = 0;      // dots
    bool Inverse = false;
    bool UpsideDown = false;
    std::uint8_t Mode = 0;  // the ESC ! n in force
};

// What the layout draws; one implementation measures, one paints.
class SlipCanvas {
public:
    virtual ~SlipCanvas() = default;
    // One character (UTF-8) whose cell starts at x, on a line whose top is y.
    virtual void Glyph(const std::string& /*utf8*/, int /*x*/, int /*top*/, int /*lineHeight*/, std::uint8_t /*mode*/) {}
    // The same with all its modes; the cell's bottom is the line's.
    virtual void Character(const PlacedCharacter& c, int top, int lineHeight)
    {
        Glyph(c.Utf8, c.X, top, lineHeight, c.Mode);
    }
    virtual void Mark(MarkKind kind, int top, const std::string& label) = 0;
    virtual void PageBreak(int top) = 0;
    // A cut across the paper, a line high.
    virtual void CutLine(int /*top*/, const std::string& /*label*/) {}
    // Black dots of image with its top left at x, top.
    virtual void Dots(const DotImage& /*image*/, int /*x*/, int /*top*/) {}
};

// Lays bytes out on canvas; answers the height the picture needs.  A line is as high as its
// tallest character and at least as high as its marks, so that no mark leaves its line.
// Nothing is drawn below maxHeight; cut is set when something would have been.
int LayOutSlip(std::string_view bytes, SlipCanvas& canvas, int maxHeight, bool& cut);
// The same on another paper.
int LayOutSlip(std::string_view bytes, const Paper& paper, SlipCanvas& canvas, int maxHeight, bool& cut);

}  // namespace slipview
