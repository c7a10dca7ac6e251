// The paper slipview draws on: its print width and the cells of its two fonts.  One pixel of
// the picture is one dot of the printer.
//
//   paper            print width  font A (cell, columns)  font B (cell, columns)
//   SP-298 slip      400 dots     10 x 20, 40             10 x 20, 40 (one font)
//   --paper 80       576 dots     12 x 24, 48             9 x 17, 64
//   --paper 58       384 dots     12 x 24, 32             9 x 17, 42
//   --columns N      N x 10 dots  10 x 20, N              10 x 20, N
#pragma once

namespace slipview {

struct FontCell {
    int Width;          // dots of one character, spacing included
    int Height;         // dots of one line of the font
    double Size;        // the drawn font's size, pixels
    double Baseline;    // dots from the cell's bottom to the baseline
};

struct Paper {
    int Dots;           // the print width
    FontCell FontA;
    FontCell FontB;
    int LineSpacing;    // dots from line to line until ESC 3 says otherwise

    int Columns(int font) const { return Dots / (font == 1 ? FontB : FontA).Width; }
};

constexpr FontCell kSlipFont{10, 20, 16.0, 5.0};
constexpr FontCell kReceiptFontA{12, 24, 19.2, 6.0};
constexpr FontCell kReceiptFontB{9, 17, 13.6, 4.0};
constexpr int kSlipColumns = 40;
constexpr int kReceiptLineSpacing = 30;  // 1/6 inch at 180 dots to the inch

// The slip's font with columns characters to a line.
constexpr Paper ColumnsPaper(int columns)
{
    return Paper{columns * kSlipFont.Width, kSlipFont, kSlipFont, kSlipFont.Height};
}

// The SP-298's slip: 40 columns (the default).
constexpr Paper SlipPaper()
{
    return ColumnsPaper(kSlipColumns);
}

// Receipt paper of 58 or 80 mm.
constexpr Paper ReceiptPaper(int millimetres)
{
    return Paper{millimetres == 58 ? 384 : 576, kReceiptFontA, kReceiptFontB, kReceiptLineSpacing};
}

}  // namespace slipview
