// The tag that makes a print buffer recognisable in a printer's captured bytes: who printed it
// (a party: a kind letter and a number), on which printer and its number in that party's
// order on that printer, as plain text, "[H03-2-000123]".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace soak {

struct BufferId {
    char Kind = 'H';  // a capital letter: 'T' a task, 'H' an independent thread, ...
    int Party = 0;    // 0 to 99
    int Printer = 0;  // 0 to 9
    int Number = 0;   // 0 to 999999, counted per party and printer
};

constexpr char kTagOpen = '[';
constexpr std::size_t kTagLength = 14;

std::string TagText(const BufferId& id);

// The party and printer of a tag, "H03-2": one ordered stream of buffers.
std::string StreamKey(const BufferId& id);

// Reads a tag at data (size bytes available); false when there is none.
bool ReadTag(const std::uint8_t* data, std::size_t size, BufferId& id);

}  // namespace soak
