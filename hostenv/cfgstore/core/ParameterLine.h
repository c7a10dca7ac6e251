// One line of the parameter file, read on its own: blank or comment, a section header, an
// entry, or a fault with its reason.
//
//   # comment                 ; comment          (whole-line comments start with # or ;)
//   [sp298.dll 0]             section: the driver's file name and the set number
//   port = SERIAL.DLL 0x3F8   the port binding (number -1): library name, port word
//   0 = 9600                  parameter 0: an integer, and its text "9600"
//   1 = "1B 40"               parameter 1: the text between the quotes
//
// A ';' that follows a blank (or begins the value) starts a comment, outside quotes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cfgstore {

// The longest line read, in characters (its line break not counted).
constexpr std::size_t kMaxLineLength = 4096;

// What a parameter holds: its text as written, and its integer when the text reads as one.
// For the port binding the text is the library name and the integer the port word.
struct ParameterValue {
    std::string Text;
    bool HasInt = false;
    std::int32_t Int = 0;
};

struct ParsedLine {
    enum class Kind { Blank, Section, Entry, Fault };
    Kind What = Kind::Blank;
    std::string SectionName;     // Section
    std::int32_t Set = 0;        // Section
    std::int32_t Number = 0;     // Entry
    ParameterValue Value;        // Entry
    std::string Reason;          // Fault
};

// Reads one line without its line break (a trailing carriage return is ignored).
ParsedLine ParseParameterLine(std::string_view line);

// Calls visit(lineNumber, line) for each line of a parameter file's text as the library reads
// it, numbered from 1: a UTF-8 byte order mark at the start skipped, lines split at LF (a
// carriage return before it stays for ParseParameterLine).
template <class Visit>
void ForEachParameterFileLine(std::string_view text, Visit&& visit)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        visit(++lineNumber, line);
    }
}

}  // namespace cfgstore
