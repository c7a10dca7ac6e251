// The modes an ESC/POS printer keeps from command to command (print mode, size, emphasis,
// alignment, spacing, code table, margins, tabs, barcode settings), as the commands of a slip
// change them; and the commands that bring a printer just reset to the same modes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/slipview/SlipEvents.h"

namespace slipview {

// Tab stops until ESC D sets them: every 8 characters.
constexpr int kDefaultTabEvery = 8;
// Barcode settings at reset: GS h 162, GS w 3, no human-readable text, font A.
constexpr int kDefaultBarcodeHeight = 162;
constexpr int kDefaultBarcodeWidth = 3;

struct PrintState {
    std::uint8_t Mode = 0;        // the last ESC ! n
    int Font = 0;                 // 0 font A, 1 font B
    bool Bold = false;            // ESC E, ESC ! bit 3 (and ESC G, double strike)
    bool DoubleStrike = false;
    int Underline = 0;            // 0 none, 1 or 2 dots
    int Width = 1;                // 1-8 times, from GS ! or ESC ! bit 5
    int Height = 1;               // 1-8 times, from GS ! or ESC ! bit 4
    bool Inverse = false;         // GS B
    bool UpsideDown = false;      // ESC {
    bool Rotated = false;         // ESC V (named, not drawn)
    int Align = 0;                // 0 left, 1 centre, 2 right
    int LineSpacing = -1;         // dots; -1: the paper's default (ESC 2)
    std::uint8_t CodeTable;       // ESC t n
    int LeftMargin = 0;           // GS L, dots
    int AreaWidth = -1;           // GS W, dots; -1: the whole width
    int RightSpacing = 0;         // ESC SP n, dots
    std::vector<std::uint8_t> Tabs;  // ESC D; empty with TabsSet false: the default stops
    bool TabsSet = false;
    int BarcodeHeight = kDefaultBarcodeHeight;
    int BarcodeWidth = kDefaultBarcodeWidth;
    int BarcodeText = 0;          // GS H: 0 none, 1 above, 2 below, 3 both
    int BarcodeFont = 0;          // GS f

    PrintState();

    // Takes what event changes; answers true when it changed a mode.
    bool Apply(const SlipEvent& event);

    // The commands that bring a printer just reset (ESC @) to these modes: nothing for a reset
    // printer, ESC ! n first when the print mode differs.
    std::string RestoreCommands() const;
};

}  // namespace slipview
