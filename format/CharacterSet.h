// One character-set record of a printer: how the printer selects the set and which text bytes
// are exchanged before they are sent.  The formatter only emits SelectSequence; the device
// fills the record and translates with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/BoundedString.h"

namespace format {

constexpr std::size_t kSelectSequenceCapacity = 25;
constexpr std::size_t kCharTableCapacity = 127;

struct tCharacterSet {
    std::uint8_t UseCodePage = 0;
    tBoundedString<kSelectSequenceCapacity> SelectSequence;  // printer bytes that select the set
    tBoundedString<kCharTableCapacity> FromChars;             // text bytes to exchange ...
    tBoundedString<kCharTableCapacity> ToChars;               // ... for the bytes at the same place
};

}  // namespace format
