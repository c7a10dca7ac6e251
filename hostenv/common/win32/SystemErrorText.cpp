// The system's message of an error code.
#include "hostenv/common/win32/SystemErrorText.h"

#include <windows.h>

namespace hostenv::win32 {

std::string SystemErrorText(std::uint32_t error)
{
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    std::string words(text, length < sizeof text ? length : 0);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '))
        words.pop_back();
    const std::string number = "system error " + std::to_string(error);
    return words.empty() ? number : words + " (" + number + ")";
}

}  // namespace hostenv::win32
