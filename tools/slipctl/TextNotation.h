// The text notation of `slipctl print --text`: UTF-8 text converted to the code page 1251 print
// buffer a host hands to the driver.
//
//   {ESC} or \e   the byte ESC (0x1B), to start a driver command: "{ESC}5" double width
//   \xHH          the byte HH (two hexadecimal digits), passed through unconverted
//   \n  \r        line feed, carriage return
//   \\            one backslash
// Every other character is converted to code page 1251; the line ends of the file itself pass
// through as they are.  A '{' that does not start "{ESC}" is an ordinary character.
#pragma once

#include <cstdint>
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

// Converts text in the notation above; stops at the first character or escape it cannot take.
TextConversion ConvertText(std::string_view utf8);

}  // namespace slipctl
