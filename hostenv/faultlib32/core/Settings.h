// The settings file faultlib32.ini: a small INI file.
//
//   [faultlib32]
//   ErrorFile=C:\pos\logs\faultlib32.log   ; path of the error file, empty: no file
//   ErrorFileLimit=1048576                 ; bytes, 1 to 2147483647
//   DefaultRule=log                        ; log | ignore | raise
//   [rules]
//   3654=raise                             ; <int32 code>=log | ignore | raise
//
// Names and rule words are read in any case, blanks around names and values are dropped, a
// value may be put in double quotes.  The comment rule of all the host libraries' text files
// (hostenv/common/IniText.h): blank lines and lines starting with ';' or '#' are comments, and
// after a value a blank followed by ';' or '#' starts one (a path that must hold such a pair is
// quoted).  Every other line that is not a known section header or a known name with a good
// value in a known section is unreadable: it is skipped and its number kept, and so are the
// lines of an unknown section.  Later lines win.  A file in UTF-16 or the like is not read:
// EncodingProblem says so.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostenv/faultlib32/core/Rules.h"

namespace faultlib::core {

struct Settings {
    std::string EncodingProblem;  // "" when the file was read (hostenv::UnusableEncoding)
    std::optional<std::string> ErrorFile;
    std::optional<std::int64_t> ErrorFileLimit;
    std::optional<Rule> DefaultRule;
    std::map<std::int32_t, Rule> Rules;
    std::vector<int> BadLines;  // numbers of the unreadable lines, the first line is 1
};

Settings ParseSettings(std::string_view text);

}  // namespace faultlib::core
