// System error texts of the probe's messages.
#include "tests/leaks/SystemError.h"

namespace leaks {

// Puts the system's text behind the decimal code, or gives the code alone when FormatMessageA
// returns 0 and so leaves no text.
std::string DescribeSystemError(DWORD error)
{
    char text[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                   sizeof text, nullptr);
    std::string words(text, n);
    // System texts usually end in a line break, which would split the message.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '))
        words.pop_back();
    return "system error " + std::to_string(error) + (words.empty() ? "" : ": " + words);
}

}  // namespace leaks
