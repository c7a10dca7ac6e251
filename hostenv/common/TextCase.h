// Comparing names without regard to the case of their ASCII letters (section and key names of
// the host libraries' text files, library file names), and their lower-case spelling.  Other
// bytes compare as they are.  Platform-free and header-only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostenv {

// c with an ASCII capital turned into its small letter; any other byte as it is.
constexpr char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// a and b are the same but for the case of ASCII letters.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// text with its ASCII capitals in small letters.
inline std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = LowerAscii(c);
    return text;
}

// Orders names as their lower-case spellings order (a map keyed without regard to case).
struct LessNoCase {
    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
            const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
};

}  // namespace hostenv
