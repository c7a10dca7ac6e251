// The command vocabulary of print buffers, the integer notation of command arguments and the
// decoder of hexadecimal byte text.
//
// A command is ESC, a code byte and, for codes from kFirstArgumentCode up, an argument that
// runs to the next ESC.  The codes are also handed to ExpandCommand directly by the device
// (default header, drawer pulse).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace format {

namespace command {

constexpr std::uint8_t kEscape = 0x1B;              // opens a command; ESC ESC is command 27
constexpr std::uint8_t kFirstArgumentCode = 0x50;   // codes from here on take an argument

constexpr std::uint8_t kInitialize = '1';           // normal size, character set 0, header
constexpr std::uint8_t kNormalHeight = '2';
constexpr std::uint8_t kDoubleHeight = '3';
constexpr std::uint8_t kNormalWidth = '4';
constexpr std::uint8_t kDoubleWidth = '5';
constexpr std::uint8_t kEndDocument = '7';          // feed lines, then kAfterEndDocument
constexpr std::uint8_t kFormFeed = '9';
constexpr std::uint8_t kBell = ':';
constexpr std::uint8_t kOpenDrawer = '<';           // drawer pulse on pin 0
constexpr std::uint8_t kAfterEndDocument = '=';     // what a model sends after the feed of '7'
constexpr std::uint8_t kSelectCharSet0 = '@';
constexpr std::uint8_t kSelectCharSet1 = 'A';
constexpr std::uint8_t kHeaderExtra = '6';          // nothing in the base table; the third code of the default header, a model may give it a meaning
constexpr std::uint8_t kLineFeeds = 'P';            // argument: number of line ends
constexpr std::uint8_t kModelArgument = 'Q';        // argument: ignored; nothing in the base table, nor on the SP-298
constexpr std::uint8_t kHexBytes = 'T';             // argument: hexadecimal byte text
constexpr std::uint8_t kOpenDrawerPin = 'V';        // argument: drawer pin
constexpr std::uint8_t kPause = 'W';                // argument: milliseconds; ends the pass
constexpr std::uint8_t kEndOfPass = 0xA0;           // executed once at the end of every pass

}  // namespace command

namespace bytes {

constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace bytes

// The base 'P' expansion sends at most this many line ends; a larger count sends this many.
// (A count up to 255 is all a printer's own line-feed command takes.)
constexpr std::int32_t kMaxLineFeedCount = 255;

// Reads a whole argument as a 32-bit signed integer: optional blanks, an optional '+' or '-',
// then decimal digits, or hexadecimal digits of either case after '$', 'x', 'X', "0x" or
// "0X".  Nothing may follow the digits.  Hexadecimal values are 32-bit patterns ($FFFFFFFF is
// -1).  Answers false, with out 0, for an empty text, any other character or a value that
// does not fit in 32 bits.
bool ReadIntegerArgument(std::string_view text, std::int32_t& out);

// Decodes hexadecimal byte text such as "1B 40", "0x1B,0x40", "$1B$40" or "1BH 40H": one byte
// per value of one or two digits.  Blanks, '$', ',', ';', 'H' and 'h' are skipped where a
// value could begin, and so is "0x"; a single digit followed by a blank, ',', ';', 'H' or 'h'
// (not '$') or by the end is a value of its own.  Decoding stops at the first value that is
// not hexadecimal and keeps the bytes before it.
std::string DecodeHexText(std::string_view text);

}  // namespace format
