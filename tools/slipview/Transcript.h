// The transcript of a slip: one line per event, commands named, text in UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "tools/slipview/SlipEvents.h"

namespace slipview {

// The transcript line of one event, without the line end.
std::string DescribeEvent(const SlipEvent& event);

// The transcript line of one event with its offset and bytes, and the line end.
void WriteTranscriptLine(const SlipEvent& event, std::ostream& out);

// Writes the transcript of bytes to out, one line per event, as it decodes (no event is kept).
void WriteTranscript(std::string_view bytes, std::ostream& out);

}  // namespace slipview
