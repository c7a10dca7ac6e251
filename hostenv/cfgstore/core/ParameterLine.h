// One line of the parameter file, read on its own: blank or comment, a section header, an
// entry, or a fault with its reason.
//
//   # comment                 ; comment          (whole-line comments start with # or ;)
//   [sp298.dll 0]             section: the driver's file name and the set number
//   port = SERIAL.DLL 0x3F8   the port binding (number -1): library name, port word
//   0 = 9600   # 9600 bit/s   parameter 0: an integer, and its text "9600"
//   1 = "1B 40 # init"        parameter 1: the text between the quotes
//
// The comment rule of all the host libraries' text files (hostenv/common/IniText.h): a '#' or
// ';' that follows a blank (or begins the value) starts a comment, outside quotes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "hostenv/common/IniText.h"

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
// it, numbered from 1 (hostenv::ForEachIniLine; a carriage return before LF stays for
// ParseParameterLine).
template <class Visit>
void ForEachParameterFileLine(std::string_view text, Visit&& visit)
{
    hostenv::ForEachIniLine(text, std::forward<Visit>(visit));
}

}  // namespace cfgstore
