// Judging hexadecimal byte text with the formatter's decoder.
#include "tools/slipctl/HexTextReading.h"

#include "format/Commands.h"

namespace slipctl {
namespace {

// A text decodes whole when one more value after a blank (which ends a one-digit value as the
// end of the text does) is decoded too.
bool DecodesWhole(std::string_view text, const std::string& bytes)
{
    return format::DecodeHexText(std::string(text) + " 00") == bytes + '\0';
}

}  // namespace

HexTextReading ReadHexText(std::string_view text)
{
    HexTextReading reading;
    reading.Bytes = format::DecodeHexText(text);
    reading.Whole = DecodesWhole(text, reading.Bytes);
    if (reading.Whole)
        return reading;
    // The value that failed begins where a shorter text first yields one byte more than the
    // decoder kept: the last character of that shorter text.
    for (std::size_t length = 1; length <= text.size(); ++length) {
        if (format::DecodeHexText(text.substr(0, length)).size() > reading.Bytes.size()) {
            reading.StopAt = length - 1;
            return reading;
        }
    }
    // No value after the kept ones ever decodes: the failing one starts after the longest
    // beginning of the text that decodes whole to the kept bytes (separators included).
    for (std::size_t length = 0; length <= text.size(); ++length)
        if (DecodesWhole(text.substr(0, length), reading.Bytes))
            reading.StopAt = length;
    return reading;
}

}  // namespace slipctl
