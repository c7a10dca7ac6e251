// What the host libraries' own text files (cfgstore.ini, netport.ini, faultlib32.ini) share:
// the encodings they can read, their lines and one comment rule.  Platform-free.
//
//   # a comment                  a whole-line comment starts with '#' or ';'
//   key = value   ; a comment    after a value, a blank followed by '#' or ';' starts a comment
//   key = "a value # kept"       a value that must hold such a pair is quoted
//
// The files are ANSI (a single-byte code page) or UTF-8, with or without a byte order mark;
// lines end with LF or CR LF.  A file in UTF-16 or UTF-32 (as Notepad saves "Unicode"), or one
// full of NUL bytes, is not read line by line: it is reported once as such.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "hostenv/common/LineText.h"

namespace hostenv {

// Why the text cannot be read as lines, and what to do:
// "the file is UTF-16 (little-endian, with a byte order mark): save it as ANSI or UTF-8
// (Notepad: File, Save As, Encoding)"; nullopt for a text the readers can use.
std::optional<std::string> UnusableEncoding(std::string_view text);

// Calls visit(lineNumber, line) for each line, numbered from 1: a UTF-8 byte order mark at the
// start skipped, lines split at LF (a carriage return before it stays, for the reader to drop).
template <class Visit>
void ForEachIniLine(std::string_view text, Visit&& visit)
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

// A comment mark: '#' or ';'.
inline bool IsCommentMark(char c) { return c == '#' || c == ';'; }

// A line, without the blanks around it, that is a whole-line comment.
inline bool IsCommentLine(std::string_view content) { return !content.empty() && IsCommentMark(content.front()); }

// Where a comment starts in the text after '=' (a comment mark at its start or after a blank),
// or npos.  The reader looks at a quoted value's quotes first: this is for the unquoted text.
std::size_t InlineCommentStart(std::string_view text);

// The text before its comment.
inline std::string_view CutInlineComment(std::string_view text) { return text.substr(0, InlineCommentStart(text)); }

// A value after '=', its blanks around trimmed off.
struct IniValue {
    std::string_view Text;         // between its quotes as written, or up to a comment, trimmed
    bool Quoted = false;
    std::string_view Rest;         // what follows the closing quote
    const char* Fault = nullptr;   // why it cannot be read, or null
};

// The value: when it starts with '"', the text up to the next '"' (Fault "closing quote
// missing" without one) and what follows; otherwise the text before its comment.
IniValue SplitIniValue(std::string_view value);

// A whole value: as SplitIniValue, and after a closing quote nothing but blanks or a comment
// (Fault "text after the closing quote").
IniValue ReadIniValue(std::string_view value);

// Where the rule of earlier versions of cfgstore.ini, which knew only ';', started the comment
// (npos for none): a value whose comment now starts earlier changed meaning (slipctl check).
std::size_t SemicolonCommentStart(std::string_view text);

}  // namespace hostenv
