// The two single-byte code pages slipctl meets, as the system converts them: 1251, in which
// the text notation hands Cyrillic to the driver, and 866, which the printer prints.  Each byte's
// character comes from the system's own conversion (CodePagesWin32.cpp: MultiByteToWideChar;
// CodePagesIconv.cpp: iconv), asked once per code page; the rest is platform-free.
#pragma once

#include <cstdint>
#include <string>

namespace slipctl {

enum class CodePage : unsigned {
    Windows1251 = 1251,  // Windows Cyrillic
    Dos866 = 866,        // DOS Cyrillic, the printer's
};

constexpr char32_t kNoCharacter = 0xFFFD;

// The character that the byte stands for in the code page; kNoCharacter when it stands for none.
char32_t CodePageToCodePoint(CodePage page, std::uint8_t byte);
// The byte that stands for the character in the code page; false when none does (no look-alike
// is taken in its place).
bool CodePointToCodePage(CodePage page, char32_t codePoint, std::uint8_t& byte);

// Appends the UTF-8 form of the code point.
void AppendUtf8(char32_t codePoint, std::string& text);

// The system's character for one byte of the code page, kNoCharacter for none: the platform half.
char32_t SystemCodePageCharacter(CodePage page, std::uint8_t byte);

}  // namespace slipctl
