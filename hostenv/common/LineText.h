// The blanks of a line in the host libraries' text files (cfgstore.ini, netport.ini,
// faultlib32.ini, CAPTURE_STATE) and trimming them off.  Platform-free and header-only.
#pragma once

#include <string_view>

namespace hostenv {

// A blank inside a line: a space or a tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// text without the characters at either end for which isBlank holds (by default the blanks).
inline std::string_view Trim(std::string_view text, bool (*isBlank)(char) = IsBlank)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace hostenv
