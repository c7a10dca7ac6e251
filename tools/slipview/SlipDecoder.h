// Decodes the bytes an SP-298 receives into events; accepts any byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/slipview/SlipEvents.h"

namespace slipview {

// Hands every event of bytes to sink, in stream order.  Never fails: bytes that are no command
// and no text become Unknown events, a command cut off at the end a Truncated one.
void DecodeSlip(std::string_view bytes, const EventSink& sink);

// The same decoding of a stream that arrives in pieces: the events of all pieces are exactly
// those DecodeSlip gives for the whole stream.  An event is handed over as soon as what follows
// cannot change it; the rest waits for the next piece, or for Finish at the end of the stream.
class SlipStream {
public:
    void Feed(std::string_view bytes, const EventSink& sink);
    void Finish(const EventSink& sink);
    // The print mode in force after the events handed over so far.
    std::uint8_t Mode() const { return mode_; }
    // The stream offset of the first byte not yet handed over.
    std::size_t Offset() const { return offset_; }

private:
    void Decode(bool final, const EventSink& sink);

    std::string pending_;
    std::size_t offset_ = 0;
    std::uint8_t mode_ = 0;
};

}  // namespace slipview
