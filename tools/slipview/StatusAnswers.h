// What the virtual printer answers to a status request (DLE EOT, GS r, GS I, GS a, DLE ENQ) in
// the state it is told to report, byte for byte as ESC/POS receipt printers answer.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace slipview {

// The states --state names.  Each is one condition of a receipt printer; ready is none.
enum class PrinterState : std::uint8_t { Ready, PaperOut, PaperNearEnd, CoverOpen, Offline, DrawerOpen };

// "ready", "paper-out", "paper-near-end", "cover-open", "offline", "drawer-open".
const char* PrinterStateName(PrinterState state);
// The state that name (one of the above) names; false for any other text.
bool ParsePrinterState(std::string_view name, PrinterState& state);
// "ready|paper-out|...", for messages and the help text.
std::string PrinterStateNames();

// What a connection's status reports: the state in force and whether this connection's printer
// is jammed (--stall-after), which reports offline while it lasts.
struct PrinterCondition {
    PrinterState State = PrinterState::Ready;
    bool Stalled = false;

    bool operator==(const PrinterCondition& other) const
    {
        return State == other.State && Stalled == other.Stalled;
    }
    bool operator!=(const PrinterCondition& other) const { return !(*this == other); }
};

// The name of this virtual printer in GS I answers (printer name, n = 67).
constexpr const char* kPrinterModelName = "slipview virtual printer";

struct StatusAnswer {
    std::string Reply;   // the bytes sent back; empty when the request gets none
    std::string Words;   // what the reply says (or why there is none), for the transcript
};

// The transcript line of an answer to the request at offset (or of an automatic status sent
// when the stream had come to offset): "00001A  answer [12] printer status: online, ..." and
// its line end, or "00001A  no answer: ..." when nothing is sent.
std::string AnswerLine(std::size_t offset, const StatusAnswer& answer);

// The 4 bytes of the automatic status back (GS a) for condition.
std::string AutomaticStatusBytes(const PrinterCondition& condition);

// The answers of one connection: besides the state it keeps whether the automatic status back
// is on (GS a n) and what it last sent.
class StatusResponder {
public:
    // The answer to request (the whole command as the decoder hands it over: DLE EOT n [a],
    // DLE ENQ n, GS r n, GS I n, GS a n).  GS a n switches the automatic status back on or off;
    // switched on, its answer is the first automatic status.
    StatusAnswer Answer(std::string_view request, const PrinterCondition& condition);
    // The automatic status to send now that the condition may have changed: empty Reply unless
    // the automatic status back is on and an item it watches changed since it last sent.
    StatusAnswer Automatic(const PrinterCondition& condition);

    bool AutomaticOn() const { return automaticItems_ != 0; }

private:
    std::uint8_t automaticItems_ = 0;   // n of the last GS a n
    std::string lastAutomatic_;         // the 4 bytes last sent
};

}  // namespace slipview
