// Barcodes and 2D codes through libzint: zint encodes, slipview scales its modules to dots.
#include "tools/slipview/Symbols.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace slipview {

namespace {

// Larger symbols are not drawn: they would not fit any paper.
constexpr int kMaxSymbolDots = 4096;

struct SymbolRelease {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolRelease>;

bool ModuleSet(const zint_symbol& s, int row, int column)
{
    return ((s.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// zint's symbology for an ESC/POS barcode system, or 0.
int Symbology(int system)
{
    switch (system) {
    case 0: case 65: return BARCODE_UPCA;
    case 1: case 66: return BARCODE_UPCE;
    case 2: case 67: return BARCODE_EANX;
    case 3: case 68: return BARCODE_EANX;
    case 4: case 69: return BARCODE_CODE39;
    case 5: case 70: return BARCODE_C25INTER;
    case 6: case 71: return BARCODE_CODABAR;
    case 72: return BARCODE_CODE93;
    case 73: case 79: return BARCODE_CODE128;
    case 74: return BARCODE_GS1_128;
    case 75: return BARCODE_DBAR_OMN;
    case 76: return BARCODE_DBAR_STK;
    case 77: return BARCODE_DBAR_LTD;
    case 78: return BARCODE_DBAR_EXP;
    default: return 0;
    }
}

// CODE128 data as ESC/POS sends it: "{A", "{B", "{C" choose a code set (zint chooses its
// own), "{{" is a "{", the function codes "{1".."{4" are dropped.
std::string Code128Data(std::string_view data)
{
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '{' && i + 1 < data.size()) {
            if (data[i + 1] == '{')
                out += '{';
            ++i;
            continue;
        }
        out += data[i];
    }
    return out;
}

// Codabar and Code 39 carry their start and stop characters in the data on ESC/POS printers;
// zint wants Code 39 without its asterisks.
std::string Code39Data(std::string_view data)
{
    std::string out(data);
    if (out.size() >= 2 && out.front() == '*' && out.back() == '*')
        out = out.substr(1, out.size() - 2);
    return out;
}

// The modules of an encoded symbol, each module moduleWidth dots wide and rowHeight(r) dots
// high.
template <typename RowHeight>
DotImage ToDots(const zint_symbol& s, int moduleWidth, RowHeight rowHeight)
{
    if (s.rows <= 0 || s.width <= 0 || moduleWidth <= 0)
        return {};
    long total = 0;
    for (int r = 0; r < s.rows; ++r)
        total += rowHeight(r);
    const long width = static_cast<long>(s.width) * moduleWidth;
    if (width > kMaxSymbolDots || total > kMaxSymbolDots)
        return {};
    DotImage image(static_cast<int>(width), static_cast<int>(total));
    int top = 0;
    for (int r = 0; r < s.rows; ++r) {
        const int h = rowHeight(r);
        for (int c = 0; c < s.width; ++c) {
            if (!ModuleSet(s, r, c))
                continue;
            for (int y = top; y < top + h; ++y)
                for (int x = c * moduleWidth; x < (c + 1) * moduleWidth; ++x)
                    image.At(x, y) = 1;
        }
        top += h;
    }
    return image;
}

// Encodes data; false with error set when zint refuses it.
bool Encode(zint_symbol& s, std::string_view data, std::string& error)
{
    if (data.empty()) {
        error = "no data";
        return false;
    }
    const int rc = ZBarcode_Encode(&s, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR) {
        error = s.errtxt;
        return false;
    }
    return true;
}
}  // namespace

Symbol MakeBarcode(int system, std::string_view data, const BarcodeSettings& settings)
{
    Symbol out;
    const int symbology = Symbology(system);
    if (symbology == 0) {
        out.Error = "barcode system " + std::to_string(system) + " not known";
        return out;
    }
    SymbolPtr s(ZBarcode_Create());
    s->symbology = symbology;
    s->show_hrt = 1;
    s->input_mode = DATA_MODE;
    std::string text(data);
    if (system == 73)
        text = Code128Data(data);
    else if (system == 4 || system == 69)
        text = Code39Data(data);
    if (symbology == BARCODE_GS1_128 || symbology == BARCODE_DBAR_EXP) {
        s->input_mode = GS1_MODE;
        text = Code128Data(data);
    }
    if (!Encode(*s, text, out.Error))
        return out;
    // Guard bars and add-ons of EAN and UPC are drawn as one row, as high as the rest.
    zint_symbol& symbol = *s;
    if (symbology == BARCODE_EANX || symbology == BARCODE_UPCA || symbology == BARCODE_UPCE)
        symbol.rows = 1;
    // One row: GS h high.  Stacked rows (GS1 DataBar stacked): zint's heights in modules,
    // the tallest rows shared out so that the whole is GS h high.
    const int width = settings.ModuleWidth;
    const int height = settings.Height < 1 ? 1 : settings.Height;
    int separators = 0, bars = 0;
    for (int r = 0; r < symbol.rows; ++r)
        ++(symbol.row_height[r] <= 1.0f ? separators : bars);
    const int separator = width;
    const int tall = bars > 0 ? std::max(1, (height - separators * separator) / bars) : height;
    out.Picture = ToDots(symbol, width, [&](int r) {
        return symbol.rows == 1 ? height : symbol.row_height[r] <= 1.0f ? separator : tall;
    });
    if (out.Picture.Empty())
        out.Error = "barcode too large to draw";
    out.Text = reinterpret_cast<const char*>(symbol.text);
    if (out.Text.empty())
        out.Text = text;
    return out;
}

Symbol MakeSymbol(SymbolKind kind, std::string_view data, const SymbolSettings& settings)
{
    Symbol out;
    SymbolPtr s(ZBarcode_Create());
    s->input_mode = DATA_MODE;
    int rowUnit = settings.Module;
    switch (kind) {
    case SymbolKind::Qr:
        s->symbology = settings.Micro ? BARCODE_MICROQR : BARCODE_QRCODE;
        s->option_1 = settings.Level + 1;
        break;
    case SymbolKind::Pdf417:
        s->symbology = BARCODE_PDF417;
        s->option_1 = settings.Level;
        s->option_2 = settings.Columns;
        s->option_3 = settings.Rows;
        rowUnit = settings.Module * settings.RowHeight;
        break;
    case SymbolKind::Aztec: s->symbology = BARCODE_AZTEC; break;
    case SymbolKind::DataMatrix: s->symbology = BARCODE_DATAMATRIX; break;
    }
    if (!Encode(*s, data, out.Error))
        return out;
    out.Picture = ToDots(*s, settings.Module, [rowUnit](int) { return rowUnit; });
    if (out.Picture.Empty())
        out.Error = "symbol too large to draw";
    return out;
}

}  // namespace slipview
