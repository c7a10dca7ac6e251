// The printer's own status over the network: the ESC/POS real-time status request DLE EOT n
// (n = 1 to 4), the bytes it answers, and what they say.  Platform-free.
//
// Bits read, after the Epson ESC/POS command reference for DLE EOT (TM-U220 and TM-T88 manuals;
// Bixolon SRP-350 and other ESC/POS printers answer the same): every answer has bits 1 and 4 on,
// bits 0 and 7 off (which tells an answer from other input).
//   n = 1 printer status:   bit 3 offline; bit 2 the drawer kick-out connector's pin 3 (the
//                           drawer's open/closed switch: shown, never an error)
//   n = 2 offline cause:    bit 2 cover open; bit 5 printing stopped at paper end; bit 6 an
//                           error occurred
//   n = 3 error cause:      bit 2 mechanical error; bit 3 auto-cutter error; bit 5
//                           unrecoverable error; bit 6 auto-recoverable error
//   n = 4 roll paper sensor: bits 2 and 3 paper near its end; bits 5 and 6 paper end
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netport {

namespace escpos {
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kFirstStatus = 1;
constexpr std::uint8_t kLastStatus = 4;
constexpr std::uint8_t kAnswerMask = 0x93;     // bits 0, 1, 4, 7
constexpr std::uint8_t kAnswerPattern = 0x12;  // bits 1 and 4 on, 0 and 7 off
constexpr std::uint8_t kOffline = 0x08;        // n = 1
constexpr std::uint8_t kDrawerPin3 = 0x04;     // n = 1
constexpr std::uint8_t kCoverOpen = 0x04;      // n = 2
constexpr std::uint8_t kPaperEndStop = 0x20;   // n = 2
constexpr std::uint8_t kErrorOccurred = 0x40;  // n = 2
constexpr std::uint8_t kErrorBits = 0x6C;      // n = 3: bits 2, 3, 5, 6
constexpr std::uint8_t kNearEnd = 0x0C;        // n = 4
constexpr std::uint8_t kPaperEnd = 0x60;       // n = 4
}  // namespace escpos

// Timing of the status requests (status = dle-eot): while the port is idle every
// kStatusIdleIntervalMs; before a print when the last request is older than kStatusFreshMs
// (a print after an idle spell: it waits for the answers, up to kStatusReplyTimeoutMs, where the
// printer has answered on this connection before; one that never did costs no wait), and as
// often while output waits for a printer that cannot print; the answers of one request are
// awaited kStatusReplyTimeoutMs, then the status counts as unknown.
constexpr std::uint32_t kStatusIdleIntervalMs = 3000;
constexpr std::uint32_t kStatusFreshMs = 1000;
constexpr std::uint32_t kStatusReplyTimeoutMs = 500;

// DLE EOT 1, 2, 3, 4: the bytes of one status request.
void AppendStatusRequest(std::vector<std::uint8_t>& out);
constexpr std::size_t kStatusRequestAnswers = escpos::kLastStatus - escpos::kFirstStatus + 1;

constexpr bool IsStatusAnswer(std::uint8_t byte) noexcept
{
    return (byte & escpos::kAnswerMask) == escpos::kAnswerPattern;
}

// What the four answers say; Known is false while not all of them came.
struct PrinterStatus {
    bool Known = false;
    bool Offline = false;
    bool CoverOpen = false;
    bool PaperOut = false;
    bool NearEnd = false;
    bool Error = false;
    bool DrawerPin3 = false;
};

// The answers to DLE EOT 1 to 4, in order.
PrinterStatus ReadStatusAnswers(const std::uint8_t answers[kStatusRequestAnswers]) noexcept;

// Output waits, and ReadyForOutput answers 0, while a known status says offline, cover open,
// paper out or error.  An unknown status never holds output.
constexpr bool StatusHoldsOutput(const PrinterStatus& status) noexcept
{
    return status.Known && (status.Offline || status.CoverOpen || status.PaperOut || status.Error);
}

// "ready", "paper out, cover open", "paper near its end", "status unknown (no answer)"
std::string StatusWords(const PrinterStatus& status);

// Takes the answers out of what the printer sends: while requests wait for their answers, a
// byte that reads as an answer is the answer to the oldest; every other byte is input.  Not
// thread-safe: the caller serializes.
class StatusAnswers {
public:
    // A request went out at nowMs (4 answers awaited).
    void Asked(std::uint32_t nowMs) noexcept;
    // Splits received bytes: input bytes are appended to input; answers are taken.
    void Feed(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& input);
    // At nowMs: answers awaited longer than the reply time-out are given up (the status is
    // unknown), the request still waits for its bytes.  True when the status changed.
    bool Expire(std::uint32_t nowMs) noexcept;

    const PrinterStatus& Status() const noexcept { return status_; }
    bool Waiting() const noexcept { return awaited_ != 0; }
    // Counts every change of the status and every answered request.
    std::uint32_t Changes() const noexcept { return changes_; }
    // When the last request was asked; 0 before any.
    std::uint32_t LastAskedMs() const noexcept { return askedMs_; }
    bool EverAsked() const noexcept { return everAsked_; }
    // All four answers of a request have come at least once: the printer answers DLE EOT.
    bool EverAnswered() const noexcept { return everAnswered_; }

private:
    std::size_t awaited_ = 0;  // answers not yet come
    std::size_t got_ = 0;      // answers of the current request so far
    std::uint8_t answers_[kStatusRequestAnswers] = {};
    std::uint32_t askedMs_ = 0;
    bool everAsked_ = false;
    bool everAnswered_ = false;
    bool expired_ = false;
    PrinterStatus status_;
    std::uint32_t changes_ = 0;
};

}  // namespace netport
