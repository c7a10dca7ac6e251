// Receipts as generic ESC/POS clients send them, one per family of commands, written for these
// tests: text modes, images, barcodes and 2D codes, the real-time commands and requests, and a
// whole receipt with a bit of everything (the README's picture).
#pragma once

#include <string>

#include "tools/slipview/tests/Slips.h"

namespace slipview::testslips {

// Builds printer input as byte strings; nothing here sends or decodes them. Small functions put
// the lead byte and code before the arguments, larger ones join these into symbols and pictures
// with their length fields, and the receipts chain those into whole slips. The strings carry
// binary data, so zero bytes are added with Byte(0) and not inside a literal, which would end
// there. Settings stay in force for the commands after them, so the order within a receipt
// matters.
inline std::string Gs(char code, std::string args = "") { return std::string(1, '\x1D') + code + args; }
inline std::string Fs(char code, std::string args = "") { return std::string(1, '\x1C') + code + args; }
// The code is a number because the codes used with it, such as 0x04 and 0x14, are control values
// and not letters.
inline std::string Dle(unsigned code, std::string args = "") { return std::string(1, '\x10') + Byte(code) + args; }
// Low byte first: 576 is 0x0240 and gives 40 02. n must fit in 16 bits.
inline std::string Le16(unsigned n) { return Byte(n & 0xFF) + Byte(n >> 8); }
inline const std::string kNewLine = "\n";

// GS ( k pL pH cn fn ...
inline std::string Symbol2D(unsigned cn, unsigned fn, const std::string& args)
{
    // The length counts cn and fn as well as args, hence the 2: one byte of args gives 3, sent as
    // 03 00.
    return Gs('(', "k" + Le16(static_cast<unsigned>(args.size()) + 2) + Byte(cn) + Byte(fn) + args);
}

// A QR code of data, as the common clients send it: model 2, module size, level M, store, print.
inline std::string QrCode(const std::string& data, unsigned module = 4)
{
    // The settings and the data come before function 81, which prints what function 80 stored. The
    // 48 before the data counts in the length: 26 characters give 26 + 1 + 2 = 29.
    return Symbol2D(49, 65, Byte(50) + Byte(0)) + Symbol2D(49, 67, Byte(module)) + Symbol2D(49, 69, Byte(49)) +
           Symbol2D(49, 80, Byte(48) + data) + Symbol2D(49, 81, Byte(48));
}

// The same store and print steps as QrCode, with cn 48 choosing the other kind of symbol and its
// own settings first.
inline std::string Pdf417(const std::string& data)
{
    return Symbol2D(48, 65, Byte(4)) + Symbol2D(48, 67, Byte(2)) + Symbol2D(48, 68, Byte(3)) +
           Symbol2D(48, 69, Byte(48) + Byte(49)) + Symbol2D(48, 80, Byte(48) + data) + Symbol2D(48, 81, Byte(48));
}

// A picture w x h dots (w a multiple of 8): a frame with a diagonal cross, row by row.
inline std::string FramePicture(unsigned w, unsigned h)
{
    std::string rows;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned bx = 0; bx < w / 8; ++bx) {
            unsigned b = 0;
            for (unsigned i = 0; i < 8; ++i) {
                const unsigned x = bx * 8 + i;
                // The frame is 3 dots thick; x + 3 >= w avoids w - 3, which would wrap round for a
                // small unsigned w. The diagonals use whole division: at 96 x 48, x = 10 gives 10
                // * 48 / 96 = 5, so the dot is set in row 5, and x = 85 is its mirror.
                const bool on = x < 3 || y < 3 || x + 3 >= w || y + 3 >= h || x * h / w == y ||
                                (w - 1 - x) * h / w == y;
                // The leftmost dot is the highest bit: i = 0 sets 0x80, i = 2 sets 0x20.
                b |= on ? (0x80u >> i) : 0u;
            }
            rows += Byte(b);
        }
    return rows;
}

inline std::string RasterImage(unsigned w, unsigned h)
{
    // The width goes out in bytes and the height in dots: 96 x 48 sends 12 and 48, and 12 * 48 =
    // 576 bytes must follow. A header that disagrees with the data would shift where the next
    // command starts.
    return Gs('v', "0" + Byte(0) + Le16(w / 8) + Le16(h)) + FramePicture(w, h);
}

// GS ( L function 112 (store raster graphics) and 50 (print them).
inline std::string StoredGraphics(unsigned w, unsigned h)
{
    // Unlike in RasterImage, the width is sent in dots.
    const std::string data = Byte(48) + Byte(112) + Byte(48) + Byte(1) + Byte(1) + Byte(49) + Le16(w) + Le16(h) +
                             FramePicture(w, h);
    // The length covers the ten bytes before the picture too: 64 x 32 gives 10 + 256 = 266, sent
    // as 0A 01. The total must stay below 65536 to fit.
    return Gs('(', "L" + Le16(static_cast<unsigned>(data.size())) + data) + Gs('(', "L" + Le16(2) + Byte(48) + Byte(50));
}

// The same through GS 8 L (a four-byte length).
inline std::string StoredGraphics32(unsigned w, unsigned h)
{
    // The 2 in the fourth byte doubles the width, where StoredGraphics has 1.
    const std::string data = Byte(48) + Byte(112) + Byte(48) + Byte(2) + Byte(1) + Byte(49) + Le16(w) + Le16(h) +
                             FramePicture(w, h);
    // Le16(0) is the upper half of the four-byte length, so the data must still be shorter than
    // 65536 bytes. The print command has only two bytes of data and uses the short form.
    return Gs('8', "L" + Le16(static_cast<unsigned>(data.size())) + Le16(0) + data) +
           Gs('(', "L" + Le16(2) + Byte(48) + Byte(50));
}

// ESC * 33: lines of 24-dot columns, line spacing 24 so that they join.
inline std::string ColumnImage(unsigned w)
{
    std::string out = Esc('3', Byte(24));
    for (unsigned band = 0; band < 2; ++band) {
        // Counts columns, not bytes: each column is 3 bytes, so 96 columns are followed by 288
        // bytes.
        out += Esc('*', Byte(33) + Le16(w));
        for (unsigned x = 0; x < w; ++x)
            for (unsigned k = 0; k < 3; ++k) {
                // Counted from the top of the whole picture, so the pattern runs on across the
                // bands: band 1 with k = 2 starts at 24 + 16 = 40.
                const unsigned y0 = band * 24 + k * 8;
                unsigned b = 0;
                for (unsigned i = 0; i < 8; ++i)
                    b |= ((x / 6 + (y0 + i) / 6) % 2 == 0) ? (0x80u >> i) : 0u;
                out += Byte(b);
            }
        // Prints the band and moves down by the 24 dots set above, so the next band touches it.
        out += kNewLine;
    }
    // Back to the default line spacing; otherwise the text after the picture would keep 24 dots.
    return out + Esc('2');
}

inline std::string TextReceipt()
{
    // Most modes are switched off again after their sample, so that one does not colour the next.
    // The margin sample leaves 240 dots, 20 columns of 12, so its text has to wrap; then 0 and 576
    // restore the full 80 mm line. The tab stops end with a zero byte. A hex escape takes in any
    // hex digits after it, so take care when changing the text behind one.
    return Esc('@') + Esc('a', Byte(1)) + Gs('!', Byte(0x11)) + "CAFE" + kNewLine + Gs('!', Byte(0x00)) +
           Esc('t', Byte(16)) + "Caf\xE9 \x80 12,50" + kNewLine + Esc('a', Byte(0)) + Esc('E', Byte(1)) + "bold" +
           Esc('E', Byte(0)) + " " + Esc('-', Byte(1)) + "under 1" + Esc('-', Byte(2)) + " under 2" +
           Esc('-', Byte(0)) + " " + Gs('B', Byte(1)) + " inverse " + Gs('B', Byte(0)) + kNewLine + Esc('M', Byte(1)) +
           "font B: 64 columns on 80 mm paper, this line has them all.." + kNewLine + Esc('M', Byte(0)) +
           "font A: 48 columns on 80 mm paper, all of them." + kNewLine + Esc('!', Byte(0x38)) + "ESC ! 38" +
           Esc('!', Byte(0x00)) + kNewLine + Gs('!', Byte(0x22)) + "3x3" + Gs('!', Byte(0x70)) + "8" + Gs('!', Byte(0x07)) +
           "8" + Gs('!', Byte(0)) + kNewLine + Esc('D', Byte(10) + Byte(30) + Byte(0)) + "item" + Byte(9) + "2 x" + Byte(9) +
           "4,00" + kNewLine + Esc('a', Byte(2)) + "right" + kNewLine + Esc('a', Byte(0)) + Esc('3', Byte(60)) + "wide spacing" +
           kNewLine + Esc('2') + Gs('L', Le16(48)) + Gs('W', Le16(240)) + "margin 48 and width 240: the line wraps there" +
           kNewLine + Gs('L', Le16(0)) + Gs('W', Le16(576)) + Esc('{', Byte(1)) + "upside down" + kNewLine + Esc('{', Byte(0)) +
           Esc('t', Byte(17)) + "\x8F\xE0\xA8\xA2\xA5\xE2 " + Esc('t', Byte(46)) + "\xCF\xF0\xE8\xE2\xE5\xF2" +
           Esc('t', Byte(0)) + " \x9C" + kNewLine + Esc('J', Byte(40)) + "after ESC J 40" + kNewLine + Gs('V', Byte(66) + Byte(0));
}

inline std::string ImageReceipt()
{
    return Esc('@') + Esc('a', Byte(1)) + "GS v 0" + kNewLine + RasterImage(96, 48) + "GS ( L" + kNewLine + StoredGraphics(64, 32) +
           "GS 8 L, double width" + kNewLine + StoredGraphics32(64, 32) + Esc('a', Byte(0)) + "ESC * 33" + kNewLine +
           ColumnImage(96) + "GS * and GS /" + kNewLine + Gs('*', Byte(2) + Byte(2) + std::string(64, '\x0F')) +
           Gs('/', Byte(0)) + "end" + kNewLine + Esc('i');
}

inline std::string BarcodeReceipt()
{
    // The first barcode ends with a zero byte, while the others give their length before the data:
    // "{BSLIP-298-42" is 13 bytes with its "{B" prefix. Change text and length together, or the
    // decoder will take too few or too many bytes.
    return Esc('@') + Esc('a', Byte(1)) + Gs('h', Byte(60)) + Gs('w', Byte(2)) + Gs('H', Byte(2)) +
           Gs('k', Byte(2) + "400638133393" + Byte(0)) + kNewLine +
           Gs('k', Byte(73) + Byte(13) + "{BSLIP-298-42") + kNewLine +
           Gs('k', Byte(69) + Byte(8) + "CODE-39X") + kNewLine +
           Gs('k', Byte(65) + Byte(11) + "03600029145") + kNewLine +
           Gs('k', Byte(70) + Byte(10) + "1234567890") + kNewLine + Gs('H', Byte(0)) +
           QrCode("https://example.com/r/0042") + kNewLine + Pdf417("SP-298 PDF417 0042") + kNewLine + Esc('m');
}

inline std::string RealTimeReceipt()
{
    // Only "paid" and "drawer open" are text. Letters such as the "A" and the "5" are arguments
    // and must not show up on the slip.
    return Esc('@') + Fs('.') + Dle(0x04, Byte(1)) + Dle(0x05, Byte(2)) + "paid" + kNewLine + Dle(0x14, Byte(1) + Byte(0) + Byte(5)) +
           Esc('p', Byte(0) + Byte(25) + Byte(250)) + Gs('r', Byte(1)) + Gs('a', Byte(0)) + Gs('I', Byte(67)) +
           Esc('(', "A" + Le16(4) + Byte(48) + Byte(55) + Byte(3) + Byte(10)) + Esc('B', Byte(2) + Byte(3)) +
           Fs('&') + Fs('C', Byte(1)) + Fs('.') + Esc('r', Byte(0)) + Esc('%', Byte(0)) + Esc('c', "5" + Byte(0)) +
           Gs('P', Byte(180) + Byte(180)) + Fs('p', Byte(1) + Byte(0)) + "drawer open" + kNewLine + Gs('V', Byte(1));
}

// A receipt with a bit of everything, as a generic client prints it on 80 mm paper.
inline std::string GenericReceipt()
{
    // 48 dashes of 12 dots fill the 576 dots of the paper. TOTAL is made taller but not wider, so
    // its amount still lines up at tab stop 30 with the prices above.
    return Esc('@') + Esc('t', Byte(19)) + Esc('a', Byte(1)) + RasterImage(128, 64) + Gs('!', Byte(0x11)) +
           Esc('E', Byte(1)) + "CORNER CAFE" + Esc('E', Byte(0)) + Gs('!', Byte(0)) + kNewLine + "12 Station Road" + kNewLine +
           Esc('a', Byte(0)) + std::string(48, '-') + kNewLine + Esc('D', Byte(30) + Byte(0)) + "2 x Espresso" + Byte(9) +
           "   \xD5 5,00" + kNewLine + "1 x Croissant" + Byte(9) + "   \xD5 2,40" + kNewLine + std::string(48, '-') + kNewLine +
           Esc('E', Byte(1)) + Gs('!', Byte(0x01)) + "TOTAL" + Byte(9) + "   \xD5 7,40" + Gs('!', Byte(0)) +
           Esc('E', Byte(0)) + kNewLine + Esc('a', Byte(2)) + Esc('-', Byte(1)) + "paid by card" + Esc('-', Byte(0)) + kNewLine +
           Esc('a', Byte(1)) + Gs('h', Byte(50)) + Gs('w', Byte(2)) + Gs('H', Byte(2)) +
           Gs('k', Byte(73) + Byte(10) + "{BR-000042") + kNewLine + QrCode("https://example.com/r/42", 5) + kNewLine +
           Gs('B', Byte(1)) + " thank you " + Gs('B', Byte(0)) + kNewLine + Esc('d', Byte(2)) + Gs('V', Byte(66) + Byte(0));
}

}  // namespace slipview::testslips
