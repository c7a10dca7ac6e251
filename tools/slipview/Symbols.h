// Barcodes (GS k) and 2D codes (GS ( k) as the dots a printer draws, encoded by libzint.
#pragma once

#include <string>
#include <string_view>

#include "tools/slipview/DotImage.h"

namespace slipview {

struct BarcodeSettings {
    int Height;       // GS h, dots
    int ModuleWidth;  // GS w, dots
};

struct Symbol {
    DotImage Picture;     // empty when the data cannot be encoded
    std::string Text;     // the human-readable text of a barcode
    std::string Error;    // why there is no picture
};

// GS k m ...: m as ESC/POS numbers barcode systems (0-6 form A, 65-79 form B).
Symbol MakeBarcode(int system, std::string_view data, const BarcodeSettings& settings);

enum class SymbolKind { Qr, Pdf417, Aztec, DataMatrix };

struct SymbolSettings {
    int Module = 3;       // QR, Aztec, DataMatrix: dots per module; PDF417: module width
    int RowHeight = 3;    // PDF417: row height in module widths
    int Level = 0;        // QR: 0-3 (L M Q H); PDF417: 0-8, -1 automatic
    int Columns = 0;      // PDF417: 0 automatic
    int Rows = 0;         // PDF417: 0 automatic
    bool Micro = false;   // QR model 3 (micro QR)
};

Symbol MakeSymbol(SymbolKind kind, std::string_view data, const SymbolSettings& settings);

}  // namespace slipview
