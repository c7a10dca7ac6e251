// Decodes the bytes an ESC/POS printer receives into events by the command table; accepts any
// byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/slipview/SlipEvents.h"

namespace slipview {

struct EscPosCommand;

// A text run or a run of unknown bytes is handed over in events of at most this many bytes, so
// that a stream without line ends is held in bounded memory.
constexpr std::size_t kMaxRunBytes = 4096;
// A command longer than this (an image, a graphics store) is handed over as its head (a Command
// event with DataLeft set) and CommandData events of at most kDataPieceBytes each.
constexpr std::size_t kMaxHeldCommandBytes = 4u << 20;
constexpr std::size_t kDataPieceBytes = 64u << 10;

// What the decoder carries from one event to the next.
struct DecoderState {
    std::uint8_t Mode = 0;        // ESC ! n in force
    std::uint8_t CodeTable;       // ESC t n in force
    // Within a command too long to hold: its entry, the data bytes left, and for FS q the
    // images still to come after the current one.
    const EscPosCommand* Long = nullptr;
    std::uint64_t DataLeft = 0;
    std::uint32_t ImagesLeft = 0;
    std::uint8_t PieceRows = 0;   // ESC &: the y bytes of each column of a character

    DecoderState();
};

// Hands every event of bytes to sink, in stream order.  Never fails: bytes that are no command
// and no text become Unknown events, a command cut off at the end a Truncated one.
void DecodeSlip(std::string_view bytes, const EventSink& sink);

// The same decoding of a stream that arrives in pieces: the events of all pieces are exactly
// those DecodeSlip gives for the whole stream.  An event is handed over as soon as what follows
// cannot change it; the rest waits for the next piece, or for Finish at the end of the stream.
// The time taken is linear in the bytes fed, whatever the pieces, and what waits is bounded.
class SlipStream {
public:
    void Feed(std::string_view bytes, const EventSink& sink);
    void Finish(const EventSink& sink);
    // The print mode in force after the events handed over so far.
    std::uint8_t Mode() const { return state_.Mode; }
    const DecoderState& State() const { return state_; }
    // The stream offset of the first byte not yet handed over.
    std::size_t Offset() const { return offset_; }
    // Bytes received and not yet handed over.
    std::size_t Held() const { return pending_.size() - start_; }

private:
    void Decode(bool final, const EventSink& sink);

    std::string pending_;
    std::size_t start_ = 0;      // the first byte of pending_ not yet handed over
    std::size_t offset_ = 0;
    std::size_t scanned_ = 0;    // bytes from start_ known to belong to the run waiting there
    DecoderState state_;
};

}  // namespace slipview
