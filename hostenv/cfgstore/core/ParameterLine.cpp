// Reading one line of the parameter file.
#include "hostenv/cfgstore/core/ParameterLine.h"

#include <cstdio>

#include "hostenv/cfgstore/core/IntegerText.h"
#include "hostenv/common/LineText.h"
#include "hostenv/common/TextCase.h"

namespace cfgstore {
namespace {

using hostenv::EqualsNoCase;
using hostenv::CutInlineComment;
using hostenv::IsBlank;
using hostenv::Trim;

// Only a comment (or nothing) remains.
bool OnlyComment(std::string_view rest)
{
    rest = Trim(rest);
    return rest.empty() || hostenv::IsCommentMark(rest.front());
}

// Starts from a fresh line, so nothing half read by the caller goes out with the fault.
ParsedLine Fault(std::string reason)
{
    ParsedLine line;
    line.What = ParsedLine::Kind::Fault;
    line.Reason = std::move(reason);
    return line;
}

// The first character that a line may not hold, or -1.
int FirstUnreadable(std::string_view line)
{
    // The unsigned cast matters: where char is signed, bytes from 0x80 up would be negative, count
    // as below 0x20 and make accented text unreadable. A NUL is returned as 0, which is why "none"
    // is -1.
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return byte;
    }
    return -1;
}

// Expects a trimmed line that starts with '['. The first ']' ends the header, so a file name
// cannot hold one.
ParsedLine ParseSection(std::string_view line)
{
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return Fault("']' missing in section header");
    if (!OnlyComment(line.substr(close + 1)))
        return Fault("text after the section header");
    const std::string_view inside = Trim(line.substr(1, close - 1));
    // Walks back from the end to the last blank, so the file name may itself hold blanks. For
    // "sp298.dll 0" (11 characters) split stops at 10, giving the name "sp298.dll" and the set
    // "0". A single word leaves split at 0 and the name empty, which is a fault.
    std::size_t split = inside.size();
    while (split > 0 && !IsBlank(inside[split - 1]))
        --split;
    const std::string_view name = Trim(inside.substr(0, split));
    const std::string_view set = inside.substr(split);
    if (name.empty() || set.empty())
        return Fault("section header needs a driver file name and a set number: [sp298.dll 0]");
    ParsedLine parsed;
    switch (ReadInteger(set, parsed.Set)) {
    case IntegerRead::Integer:
        break;
    case IntegerRead::OutOfRange:
        return Fault("set number out of range");
    case IntegerRead::NotInteger:
        return Fault("set number expected after the file name");
    }
    parsed.What = ParsedLine::Kind::Section;
    parsed.SectionName = std::string(name);
    return parsed;
}

// A text value: between quotes as written, or up to an inline comment, trimmed.  rest is what
// follows the text.
bool ReadText(std::string_view value, std::string& text, std::string_view& rest, std::string& reason)
{
    // The value is copied out only on success; on a fault just reason is set.
    const hostenv::IniValue read = hostenv::SplitIniValue(value);
    if (read.Fault != nullptr) {
        reason = read.Fault;
        return false;
    }
    text = std::string(read.Text);
    rest = read.Rest;
    return true;
}

bool ReadParameter(std::string_view value, ParameterValue& out, std::string& reason)
{
    // Noted now because out.Text no longer shows whether there were quotes.
    const bool quoted = !value.empty() && value.front() == '"';
    std::string_view rest;
    if (!ReadText(value, out.Text, rest, reason))
        return false;
    if (!OnlyComment(rest)) {
        reason = "text after the closing quote";
        return false;
    }
    // Quotes do not prevent an integer: both 9600 and "9600" give the text 9600 and HasInt true.
    switch (ReadInteger(out.Text, out.Int)) {
    case IntegerRead::Integer:
        out.HasInt = true;
        break;
    // Unquoted 5000000000 is a fault; in quotes it stays a text with HasInt false.
    case IntegerRead::OutOfRange:
        // Written as a number: most likely a typing error.  Quoted, it is meant as a text.
        if (!quoted) {
            reason = "integer out of range (write it in quotes if it is a text)";
            return false;
        }
        break;
    case IntegerRead::NotInteger:
        break;
    }
    return true;
}

// The port binding: a library name (quoted when it holds blanks) and the port word.
bool ReadBinding(std::string_view value, ParameterValue& out, std::string& reason)
{
    std::string_view rest;
    if (!value.empty() && value.front() == '"') {
        if (!ReadText(value, out.Text, rest, reason))
            return false;
    } else {
        // The comment goes first, so that a value holding only a comment ends up as a missing
        // library name and not as a name starting with '#'.
        value = Trim(CutInlineComment(value));
        std::size_t end = 0;
        while (end < value.size() && !IsBlank(value[end]))
            ++end;
        // For "SERIAL.DLL 0x3F8" end is 10: the text is SERIAL.DLL and the rest, once trimmed, is
        // 0x3F8, stored as 1016.
        out.Text = std::string(value.substr(0, end));
        rest = value.substr(end);
    }
    if (out.Text.empty()) {
        reason = "port binding needs a library name and a port word: port = SERIAL.DLL 0x3F8";
        return false;
    }
    // Needed for the quoted form, whose rest may still carry a comment; the unquoted form has
    // already lost its own.
    const std::string_view word = Trim(CutInlineComment(rest));
    if (word.empty()) {
        reason = "port word missing after the library name";
        return false;
    }
    // Everything left must be one integer, so a second word after the port word makes it "not an
    // integer".
    switch (ReadInteger(word, out.Int)) {
    case IntegerRead::Integer:
        out.HasInt = true;
        return true;
    case IntegerRead::OutOfRange:
        reason = "port word out of range";
        return false;
    case IntegerRead::NotInteger:
        break;
    }
    reason = "port word is not an integer";
    return false;
}

ParsedLine ParseEntry(std::string_view line)
{
    // Without '=' this is npos and the whole line becomes the key. The key is judged first, so
    // "hello" is told that a number or 'port' is expected, while "5" is told that '=' is missing.
    const std::size_t equals = line.find('=');
    const std::string_view key = Trim(line.substr(0, equals));
    ParsedLine parsed;
    if (EqualsNoCase(key, "port")) {
        parsed.Number = -1;
    } else {
        switch (ReadInteger(key, parsed.Number)) {
        case IntegerRead::Integer:
            break;
        case IntegerRead::OutOfRange:
            return Fault("parameter number out of range");
        case IntegerRead::NotInteger:
            return Fault("parameter number or 'port' expected before '='");
        }
    }
    if (equals == std::string_view::npos)
        return Fault("'=' expected after the parameter number");
    const std::string_view value = Trim(line.substr(equals + 1));
    std::string reason;
    // Chosen by number and not by the word "port", so a key written as -1 is read as a port
    // binding too.
    const bool ok = parsed.Number == -1 ? ReadBinding(value, parsed.Value, reason)
                                        : ReadParameter(value, parsed.Value, reason);
    if (!ok)
        return Fault(reason);
    parsed.What = ParsedLine::Kind::Entry;
    return parsed;
}

}  // namespace

ParsedLine ParseParameterLine(std::string_view line)
{
    // Must come before the two checks below: the carriage return would count towards the length
    // and be refused as a control character.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kMaxLineLength)
        return Fault("line longer than " + std::to_string(kMaxLineLength) + " characters");
    // Looks at the whole line before comments are recognised, so a control character inside a
    // comment is a fault as well.
    const int unreadable = FirstUnreadable(line);
    if (unreadable >= 0) {
        char text[48];
        std::snprintf(text, sizeof(text), "unreadable character 0x%02X", static_cast<unsigned>(unreadable));
        return Fault(text);
    }
    const std::string_view content = Trim(line);
    // A default ParsedLine has the kind Blank, which the file parser passes over.
    if (content.empty() || hostenv::IsCommentLine(content))
        return ParsedLine{};
    if (content.front() == '[')
        return ParseSection(content);
    return ParseEntry(content);
}

}  // namespace cfgstore
