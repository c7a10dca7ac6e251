// Decodes the bytes an SP-298 receives into events; accepts any byte stream.
#pragma once

#include <string_view>

#include "tools/slipview/SlipEvents.h"

namespace slipview {

// Hands every event of bytes to sink, in stream order.  Never fails: bytes that are no command
// and no text become Unknown events, a command cut off at the end a Truncated one.
void DecodeSlip(std::string_view bytes, const EventSink& sink);

}  // namespace slipview
