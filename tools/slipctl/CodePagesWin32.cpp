// A code page byte's character by the system's MultiByteToWideChar.  Windows code only.
#include <windows.h>

#include "tools/slipctl/CodePages.h"

namespace slipctl {

char32_t SystemCodePageCharacter(CodePage page, std::uint8_t byte)
{
    const char text = static_cast<char>(byte);
    wchar_t wide[2] = {};
    const int n = MultiByteToWideChar(static_cast<UINT>(page), MB_ERR_INVALID_CHARS, &text, 1, wide, 2);
    return n == 1 ? static_cast<char32_t>(wide[0]) : kNoCharacter;
}

}  // namespace slipctl
