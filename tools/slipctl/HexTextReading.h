// Whether hexadecimal byte text decodes whole, judged by the formatter's own decoder
// (format::DecodeHexText), and where it stops when it does not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace slipctl {

struct HexTextReading {
    std::string Bytes;       // what the decoder gives
    bool Whole = true;       // the whole text was decoded
    std::size_t StopAt = 0;  // when not whole: the offset of the first value not decoded
};

HexTextReading ReadHexText(std::string_view text);

}  // namespace slipctl
