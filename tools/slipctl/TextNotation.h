// The text notation of `slipctl print --text`: UTF-8 text converted to the code page 1251 print
// buffer a host hands to the driver.
//
//   {ESC} or \e   the byte ESC (0x1B), to start a driver command: "{ESC}5" double width
//   \xHH          the byte HH (two hexadecimal digits), passed through unconverted
//   \n  \r        line feed, carriage return
//   \\            one backslash
// Every other character is converted to code page 1251; the line ends of the file itself pass
// through as they are.  A '{' that does not start "{ESC}" is an ordinary character.  A byte
// order mark (U+FEFF, which some editors write first) at the very start is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace slipctl {

struct TextConversion {
    bool Ok = false;
    std::vector<std::uint8_t> Bytes;  // the print buffer when Ok
    int Line = 0;                     // where the conversion stopped (from 1) when not Ok
    int Column = 0;                   // in characters, from 1
    std::string Message;              // what is wrong there when not Ok
};

// One byte of the print buffer and where it came from.
struct ConvertedByte {
    std::uint8_t Byte = 0;
    bool FromCharacter = false;  // a character of the text, not an escape ({ESC} \e \xHH \n \r \\)
    char32_t CodePoint = 0;      // that character
    int Line = 0;                // where it starts (from 1)
    int Column = 0;              // in characters, from 1
};
using ConvertedByteObserver = std::function<void(const ConvertedByte&)>;

// Converts text in the notation above; stops at the first character or escape it cannot take.
// The observer, when given, sees every byte as it is made (also those of a conversion that
// stops later).
TextConversion ConvertText(std::string_view utf8, const ConvertedByteObserver& observer = {});

}  // namespace slipctl
