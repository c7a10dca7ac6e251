// The encodings, lines and comments of the host libraries' text files.
#include "hostenv/common/IniText.h"

namespace hostenv {
namespace {

constexpr const char* kWhatToDo = ": save it as ANSI or UTF-8 (Notepad: File, Save As, Encoding)";

std::string Unusable(const char* encoding) { return std::string("the file is ") + encoding + kWhatToDo; }

// The first bytes are enough to tell.  UTF-16 has the NUL high byte of every ASCII character
// (the line breaks, blanks, '=' and digits of any such file) in one place of the pairs, and
// hardly ever a NUL in the other; UTF-32 has NULs in both.
constexpr std::size_t kLookedAt = 4096;

}  // namespace

std::optional<std::string> UnusableEncoding(std::string_view text)
{
    if (text.substr(0, 4) == std::string_view("\xFF\xFE\x00\x00", 4))
        return Unusable("UTF-32 (little-endian, with a byte order mark)");
    if (text.substr(0, 4) == std::string_view("\x00\x00\xFE\xFF", 4))
        return Unusable("UTF-32 (big-endian, with a byte order mark)");
    if (text.substr(0, 2) == "\xFF\xFE")
        return Unusable("UTF-16 (little-endian, with a byte order mark)");
    if (text.substr(0, 2) == "\xFE\xFF")
        return Unusable("UTF-16 (big-endian, with a byte order mark)");
    const std::string_view start = text.substr(0, kLookedAt);
    std::size_t evenNuls = 0;
    std::size_t oddNuls = 0;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (start[i] == '\0')
            ++(i % 2 == 0 ? evenNuls : oddNuls);
    // A few NUL bytes are a text's stray bytes, for the reader to skip with their lines; a file
    // of wide characters has many, in UTF-16 nearly all in one place of the pairs.
    const std::size_t pairs = start.size() / 2;
    if ((evenNuls + oddNuls) * 16 < pairs || evenNuls + oddNuls < 2)
        return std::nullopt;
    if (evenNuls * 8 < oddNuls)
        return Unusable("UTF-16 (little-endian, without a byte order mark)");
    if (oddNuls * 8 < evenNuls)
        return Unusable("UTF-16 (big-endian, without a byte order mark)");
    return std::string("the file holds NUL bytes: it is no text file, or in an encoding of several bytes a "
                       "character") + kWhatToDo;
}

std::size_t InlineCommentStart(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsCommentMark(text[i]) && (i == 0 || IsBlank(text[i - 1])))
            return i;
    return std::string_view::npos;
}

IniValue SplitIniValue(std::string_view value)
{
    IniValue read;
    value = Trim(value);
    if (value.empty() || value.front() != '"') {
        read.Text = Trim(CutInlineComment(value));
        return read;
    }
    const std::size_t close = value.find('"', 1);
    if (close == std::string_view::npos) {
        read.Fault = "closing quote missing";
        return read;
    }
    read.Quoted = true;
    read.Text = value.substr(1, close - 1);
    read.Rest = value.substr(close + 1);
    return read;
}

IniValue ReadIniValue(std::string_view value)
{
    IniValue read = SplitIniValue(value);
    const std::string_view rest = Trim(read.Rest);
    if (read.Fault == nullptr && !rest.empty() && !IsCommentMark(rest.front()))
        read.Fault = "text after the closing quote";
    return read;
}

std::size_t SemicolonCommentStart(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == ';' && (i == 0 || IsBlank(text[i - 1])))
            return i;
    return std::string_view::npos;
}

}  // namespace hostenv
