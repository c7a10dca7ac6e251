// The slips whose pictures are kept as golden images, by file name.
#pragma once

#include <string>
#include <vector>

#include "tools/slipview/Paper.h"
#include "tools/slipview/tests/Receipts.h"
#include "tools/slipview/tests/Slips.h"

namespace slipview::testslips {

struct GoldenSlip {
    const char* Name;   // golden/<Name>.png
    std::string Bytes;
    Paper OnPaper = SlipPaper();
};

inline std::vector<GoldenSlip> GoldenSlips()
{
    return {
        {"sample", SampleSlip()},
        {"double-sizes", PrintMode(0x00) + "normal" + kCrLf + PrintMode(0x20) + "wide" + kCrLf +
                             PrintMode(0x10) + "tall" + kCrLf + PrintMode(0x30) + "BIG" + PrintMode(0x00) +
                             "x" + kCrLf},
        {"end-of-form", "first" + kCrLf + EndOfForm(0) + "second" + kCrLf + Byte(0x0C) + "third" + kCrLf},
        {"drawer-bell", "sale" + kCrLf + Pulse(0) + Pulse(1) + Byte(0x07) + "done" + kCrLf},
        // four marks on one line: the line grows to hold them
        {"many-marks", Byte(0x07) + Pulse(0) + Byte(0x07) + Pulse(1) + "\n" + "after" + kCrLf},
        {"cyrillic-feed", "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0! \xFC" "1" + kCrLf +
                              Esc(kPrintAndFeed, Byte(3)) + "\xC9\xCD\xCD\xBB" + kCrLf +
                              std::string(45, '=') + kCrLf},
        // Receipts of generic ESC/POS clients, a family of commands each, on receipt paper.
        {"receipt-text", TextReceipt(), ReceiptPaper(80)},
        {"receipt-images", ImageReceipt(), ReceiptPaper(80)},
        {"receipt-barcodes", BarcodeReceipt(), ReceiptPaper(80)},
        {"receipt-realtime", RealTimeReceipt(), ReceiptPaper(58)},
        {"receipt-generic", GenericReceipt(), ReceiptPaper(80)},
    };
}

}  // namespace slipview::testslips
