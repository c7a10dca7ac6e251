// Tags of numbered print buffers.
#include "tests/soak/BufferTag.h"

#include <cstdio>

namespace soak {
namespace {

// On false, value may hold the digits read so far, so callers must not use it.
bool Digits(const std::uint8_t* data, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return false;
        value = value * 10 + (data[i] - '0');
    }
    return true;
}

}  // namespace

std::string TagText(const BufferId& id)
{
    char text[32];
    // The remainders keep the fields at their widths, and so the tag at kTagLength: number 1000001
    // is written as 000001.
    std::snprintf(text, sizeof text, "[%c%02d-%d-%06d]", id.Kind, id.Party % 100, id.Printer % 10, id.Number % 1000000);
    return text;
}

std::string StreamKey(const BufferId& id) { return TagText(id).substr(1, 5); }

bool ReadTag(const std::uint8_t* data, std::size_t size, BufferId& id)
{
    // The length is checked first, as the fixed positions up to 13 are read next.
    if (size < kTagLength || data[0] != kTagOpen || data[1] < 'A' || data[1] > 'Z' || data[4] != '-' ||
        data[6] != '-' || data[13] != ']')
        return false;
    BufferId read;
    read.Kind = static_cast<char>(data[1]);
    if (!Digits(data + 2, 2, read.Party) || !Digits(data + 5, 1, read.Printer) || !Digits(data + 7, 6, read.Number))
        return false;
    // Assigned only once every field has parsed; a failed read leaves the caller's id untouched.
    id = read;
    return true;
}

}  // namespace soak
