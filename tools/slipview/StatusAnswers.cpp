// The status answers of the virtual printer, in the byte formats of the public ESC/POS command
// references (the real-time status DLE EOT n, the status GS r n, the printer ID GS I n and the
// automatic status back GS a n of 80 mm thermal receipt printers; for example Epson's, from
// https://download4.epson.biz/sec_pubs/pos/reference_en/escpos/, whose bit tables other makers'
// manuals repeat).
#include "tools/slipview/StatusAnswers.h"

#include <cstdio>

namespace slipview {

namespace {

constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kEnq = 0x05;
constexpr std::uint8_t kGs = 0x1D;

// DLE EOT n answers one byte whose bit 1 and bit 4 are always on and bit 0 and bit 7 always off
// (0x12 with nothing to report): that is how a host tells it from the other answers.
constexpr std::uint8_t kRealTimeFixed = 0x12;
// DLE EOT 1, printer status: bit 2 drawer kick-out connector pin 3 HIGH, bit 3 offline.
constexpr std::uint8_t kDrawerPinHigh = 0x04;
constexpr std::uint8_t kOffline = 0x08;
// DLE EOT 2, offline cause: bit 2 cover open, bit 5 printing stopped by the paper end (bit 3
// paper fed by the FEED button and bit 6 error never happen here).
constexpr std::uint8_t kCauseCoverOpen = 0x04;
constexpr std::uint8_t kCausePaperEnd = 0x20;
// DLE EOT 4, roll paper sensor: bits 2 and 3 near end, bits 5 and 6 paper end.
constexpr std::uint8_t kRollNearEnd = 0x0C;
constexpr std::uint8_t kRollEnd = 0x60;

// GS r 1 (or 49), paper sensor: bits 0 and 1 near end, bits 2 and 3 paper end; GS r 2 (or 50),
// drawer kick-out connector: bit 0 pin 3 HIGH.  Bit 4 is always off in both.
constexpr std::uint8_t kPaperNearEnd = 0x03;
constexpr std::uint8_t kPaperEnd = 0x0C;
constexpr std::uint8_t kDrawerPin = 0x01;

// GS I: the one-byte IDs (bit 4 and bit 7 always off) and the texts of n = 65 to 68, each sent
// as 0x5F, the text, NUL.
constexpr std::uint8_t kModelId = 0x40;      // n = 1, 49: slipview's own model number
constexpr std::uint8_t kTypeId = 0x02;       // n = 2, 50: bit 1 an autocutter; one-byte codes
constexpr std::uint8_t kRomVersionId = 0x01; // n = 3, 51
constexpr char kTextHeader = 0x5F;
constexpr const char* kFirmwareVersion = "1.0";
constexpr const char* kMakerName = "slipview";
constexpr const char* kSerialNumber = "000001";

// The automatic status back: four bytes.
//   1st: bit 4 always on; bit 2 drawer pin 3 HIGH, bit 3 offline, bit 5 cover open (bit 6 paper
//        fed by the button never here); bits 0, 1, 7 always off.
//   2nd: bit 0 waiting for online recovery, bit 3 autocutter error, bit 5 unrecoverable error,
//        bit 6 automatically recoverable error (none of them here); bit 4 and bit 7 always off.
//   3rd: bits 0 and 1 roll paper near end, bits 2 and 3 roll paper end; bit 4 always off.
//   4th: reserved, 0.
constexpr std::uint8_t kAsbFirstFixed = 0x10;
constexpr std::uint8_t kAsbCoverOpen = 0x20;
// The items n of GS a n switches on, and the bits of the four bytes each watches.
struct AutomaticItem {
    std::uint8_t Bit;
    std::uint8_t Watched[4];
};
constexpr AutomaticItem kAutomaticItems[] = {
    {0x01, {kDrawerPinHigh, 0, 0, 0}},                     // drawer kick-out connector
    {0x02, {kOffline | kAsbCoverOpen, 0x01, 0, 0}},        // online or offline
    {0x04, {0, 0x68, 0, 0}},                               // errors
    {0x08, {0, 0, kPaperNearEnd | kPaperEnd, 0}},          // roll paper sensor
};

bool IsOffline(const PrinterCondition& c)
{
    // A printer out of paper or with its cover open stops and goes offline, as a jammed one.
    return c.Stalled || c.State == PrinterState::Offline || c.State == PrinterState::PaperOut ||
           c.State == PrinterState::CoverOpen;
}

bool DrawerOpen(const PrinterCondition& c)
{
    return c.State == PrinterState::DrawerOpen;
}

bool PaperOut(const PrinterCondition& c)
{
    return c.State == PrinterState::PaperOut;
}

bool NearEnd(const PrinterCondition& c)
{
    // Without paper the near-end sensor sees none either.
    return c.State == PrinterState::PaperNearEnd || PaperOut(c);
}

std::string Byte(std::uint8_t b)
{
    return std::string(1, static_cast<char>(b));
}

std::string Text(const char* text)
{
    return std::string(1, kTextHeader) + text + std::string(1, '\0');
}

std::string OnlineWords(const PrinterCondition& c)
{
    std::string words = IsOffline(c) ? "offline" : "online";
    if (c.Stalled)
        words += " (jammed)";
    return words;
}

std::string DrawerWords(const PrinterCondition& c)
{
    return DrawerOpen(c) ? "drawer pin 3 high (open)" : "drawer pin 3 low";
}

std::string PaperWords(const PrinterCondition& c)
{
    if (PaperOut(c))
        return "paper end";
    return NearEnd(c) ? "paper near end" : "paper adequate";
}

StatusAnswer None(std::string words)
{
    return StatusAnswer{std::string(), std::move(words)};
}

StatusAnswer RealTimeStatus(std::uint8_t n, const PrinterCondition& c)
{
    std::uint8_t b = kRealTimeFixed;
    switch (n) {
    case 1:
        if (DrawerOpen(c))
            b |= kDrawerPinHigh;
        if (IsOffline(c))
            b |= kOffline;
        return {Byte(b), "printer status: " + OnlineWords(c) + ", " + DrawerWords(c)};
    case 2: {
        if (c.State == PrinterState::CoverOpen)
            b |= kCauseCoverOpen;
        if (PaperOut(c))
            b |= kCausePaperEnd;
        std::string words = c.State == PrinterState::CoverOpen ? "cover open" : "cover closed";
        words += PaperOut(c) ? ", stopped by the paper end" : ", no paper-end stop";
        return {Byte(b), "offline cause: " + words};
    }
    case 3: return {Byte(b), "error cause: no error"};
    case 4:
        if (NearEnd(c))
            b |= kRollNearEnd;
        if (PaperOut(c))
            b |= kRollEnd;
        return {Byte(b), "roll paper sensor: " + PaperWords(c)};
    case 7:
    case 8:
        return None("no answer: DLE EOT 7 and 8 ask for ink and peeler status, which a thermal receipt printer "
                    "has not");
    default: break;
    }
    return None("no answer: DLE EOT n takes n from 1 to 4");
}

StatusAnswer PaperStatus(std::uint8_t n, const PrinterCondition& c)
{
    if (n == 1 || n == 49) {
        std::uint8_t b = 0;
        if (NearEnd(c))
            b |= kPaperNearEnd;
        if (PaperOut(c))
            b |= kPaperEnd;
        return {Byte(b), "paper sensor: " + PaperWords(c)};
    }
    if (n == 2 || n == 50)
        return {Byte(DrawerOpen(c) ? kDrawerPin : 0), "drawer kick-out connector: " + DrawerWords(c)};
    return None("no answer: GS r n takes n 1, 2, 49 or 50");
}

StatusAnswer PrinterId(std::uint8_t n)
{
    char hex[8];
    switch (n) {
    case 1:
    case 49:
        std::snprintf(hex, sizeof hex, "0x%02X", kModelId);
        return {Byte(kModelId), std::string("model ID ") + hex};
    case 2:
    case 50: return {Byte(kTypeId), "type ID: autocutter, one-byte characters"};
    case 3:
    case 51:
        std::snprintf(hex, sizeof hex, "0x%02X", kRomVersionId);
        return {Byte(kRomVersionId), std::string("ROM version ID ") + hex};
    case 65: return {Text(kFirmwareVersion), std::string("firmware version \"") + kFirmwareVersion + "\""};
    case 66: return {Text(kMakerName), std::string("maker \"") + kMakerName + "\""};
    case 67: return {Text(kPrinterModelName), std::string("printer name \"") + kPrinterModelName + "\""};
    case 68: return {Text(kSerialNumber), std::string("serial number \"") + kSerialNumber + "\""};
    default: break;
    }
    return None("no answer: GS I n takes n 1 to 3, 49 to 51 or 65 to 68");
}

std::string AutomaticWords(const PrinterCondition& c)
{
    std::string words = OnlineWords(c);
    if (c.State == PrinterState::CoverOpen)
        words += ", cover open";
    return "automatic status: " + words + ", " + DrawerWords(c) + ", " + PaperWords(c);
}

}  // namespace

const char* PrinterStateName(PrinterState state)
{
    switch (state) {
    case PrinterState::Ready: return "ready";
    case PrinterState::PaperOut: return "paper-out";
    case PrinterState::PaperNearEnd: return "paper-near-end";
    case PrinterState::CoverOpen: return "cover-open";
    case PrinterState::Offline: return "offline";
    case PrinterState::DrawerOpen: return "drawer-open";
    }
    return "?";
}

bool ParsePrinterState(std::string_view name, PrinterState& state)
{
    for (const PrinterState s : {PrinterState::Ready, PrinterState::PaperOut, PrinterState::PaperNearEnd,
                                 PrinterState::CoverOpen, PrinterState::Offline, PrinterState::DrawerOpen}) {
        if (name == PrinterStateName(s)) {
            state = s;
            return true;
        }
    }
    return false;
}

std::string PrinterStateNames()
{
    return "ready|paper-out|paper-near-end|cover-open|offline|drawer-open";
}

std::string AnswerLine(std::size_t offset, const StatusAnswer& answer)
{
    static const char digits[] = "0123456789ABCDEF";
    char at[24];
    std::snprintf(at, sizeof at, "%06zX  ", offset);
    std::string line = at;
    if (!answer.Reply.empty()) {
        line += "answer [";
        for (std::size_t i = 0; i < answer.Reply.size(); ++i) {
            const auto b = static_cast<std::uint8_t>(answer.Reply[i]);
            if (i > 0)
                line += ' ';
            line += digits[b >> 4];
            line += digits[b & 0x0F];
        }
        line += "] ";
    }
    return line + answer.Words + "\n";
}

std::string AutomaticStatusBytes(const PrinterCondition& c)
{
    std::uint8_t first = kAsbFirstFixed;
    if (DrawerOpen(c))
        first |= kDrawerPinHigh;
    if (IsOffline(c))
        first |= kOffline;
    if (c.State == PrinterState::CoverOpen)
        first |= kAsbCoverOpen;
    std::uint8_t third = 0;
    if (NearEnd(c))
        third |= kPaperNearEnd;
    if (PaperOut(c))
        third |= kPaperEnd;
    std::string bytes;
    bytes += static_cast<char>(first);
    bytes += '\0';
    bytes += static_cast<char>(third);
    bytes += '\0';
    return bytes;
}

StatusAnswer StatusResponder::Answer(std::string_view request, const PrinterCondition& condition)
{
    if (request.size() < 3)
        return None("no answer: the request is cut off");
    const auto prefix = static_cast<std::uint8_t>(request[0]);
    const auto code = static_cast<std::uint8_t>(request[1]);
    const auto n = static_cast<std::uint8_t>(request[2]);
    if (prefix == kDle && code == kEot)
        return RealTimeStatus(n, condition);
    if (prefix == kDle && code == kEnq) {
        // DLE ENQ 1 and 2 recover from an error (restarting the line, or clearing the buffers)
        // and answer nothing; this printer has no error to recover from.
        return None(n == 1 || n == 2 ? "no answer: recover from an error (there is none)"
                                     : "no answer: DLE ENQ n takes n 1 or 2");
    }
    if (prefix == kGs && code == 'r')
        return PaperStatus(n, condition);
    if (prefix == kGs && code == 'I')
        return PrinterId(n);
    if (prefix == kGs && code == 'a') {
        automaticItems_ = n;
        lastAutomatic_.clear();
        if (n == 0)
            return None("automatic status back off");
        // Switched on, it sends the status at once, then on each change.
        StatusAnswer first = Automatic(condition);
        char items[8];
        std::snprintf(items, sizeof items, "0x%02X", n);
        first.Words = std::string("automatic status back on (items ") + items + "), " + first.Words;
        return first;
    }
    return None("no answer: not a status request");
}

StatusAnswer StatusResponder::Automatic(const PrinterCondition& condition)
{
    if (automaticItems_ == 0)
        return None("");
    const std::string now = AutomaticStatusBytes(condition);
    bool changed = lastAutomatic_.empty();
    for (const AutomaticItem& item : kAutomaticItems) {
        if ((automaticItems_ & item.Bit) == 0 || lastAutomatic_.empty())
            continue;
        for (int i = 0; i < 4; ++i)
            if (((static_cast<std::uint8_t>(now[i]) ^ static_cast<std::uint8_t>(lastAutomatic_[i])) & item.Watched[i]) != 0)
                changed = true;
    }
    if (!changed)
        return None("");
    lastAutomatic_ = now;
    return {now, AutomaticWords(condition)};
}

}  // namespace slipview
