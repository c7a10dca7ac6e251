// Random numbered print buffers for the soak's printing parties: each begins with ESC '1' and
// its tag, then text (Latin and Cyrillic) mixed with the printer's commands.
#pragma once

#include <cstddef>

#include "tests/soak/BufferBuilder.h"
#include "tests/soak/BufferTag.h"
#include "tests/soak/Random.h"

namespace soak {

struct PrintMix {
    bool Commands = true;  // print modes, feeds, bells, drawer pulses, hexadecimal bytes, end of form
    bool Splits = false;   // ESC 'W' -1: a buffer of several passes, without waiting
    bool Pauses = false;   // now and then ESC 'W' 1: a pass, then 1 ms of waiting
};

ExpectedPrint MakeNumberedPrint(const BufferId& id, const PrinterProfile& profile, Random& random, const PrintMix& mix);

// A buffer of one line of text, its tag and a line feed: it prints as it is on any printer.
ExpectedPrint MakeTagLine(const BufferId& id);

// A tagged buffer of about size bytes with a command every one to four bytes.
ExpectedPrint MakeDenseCommands(const BufferId& id, const PrinterProfile& profile, Random& random, std::size_t size);

// A tagged buffer of size bytes of text lines.
ExpectedPrint MakeLongText(const BufferId& id, const PrinterProfile& profile, std::size_t size);

}  // namespace soak
