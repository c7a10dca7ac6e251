// Reading the settings file.
#include "hostenv/faultlib32/core/Settings.h"

#include <cctype>
#include <limits>

#include "hostenv/common/LineText.h"

namespace faultlib::core {

namespace {

// Turns the settings text into a Settings value, one line at a time. ParseSettings cuts the lines
// and ReadLine sorts them; the current section, carried from line to line, picks the reader for a
// name and value. A false from a reader travels back up and becomes an entry in BadLines, and
// parsing goes on. Values are stored only once they have parsed, so a bad line leaves an earlier
// good one in force.
enum class Section { None, Main, Rules, Unknown };

// Blanks, and the carriage return of a line that ended in CR LF, the form feed and vertical tab.
bool IsSpace(char c) { return hostenv::IsBlank(c) || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) { return hostenv::Trim(text, IsSpace); }

// Runs after trimming and takes off one pair, so blanks inside the quotes survive; a lone quote is
// too short and stays.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Optional sign, then decimal digits only, within [low, high].
bool ParseInteger(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Refuses a bare sign. Twelve digits, leading zeros included, cannot overflow the 64-bit sum,
    // so the range check can wait until the end.
    if (text.empty() || text.size() > 12)
        return false;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
    }
    value = negative ? -magnitude : magnitude;
    return value >= low && value <= high;
}

Section SectionNamed(std::string_view name)
{
    if (SameName(name, "faultlib32"))
        return Section::Main;
    if (SameName(name, "rules"))
        return Section::Rules;
    return Section::Unknown;
}

bool ReadMainEntry(std::string_view name, std::string_view value, Settings& settings)
{
    if (SameName(name, "ErrorFile")) {
        settings.ErrorFile = std::string(value);
        return true;
    }
    if (SameName(name, "ErrorFileLimit")) {
        std::int64_t limit = 0;
        if (!ParseInteger(value, 1, std::numeric_limits<std::int32_t>::max(), limit))
            return false;
        settings.ErrorFileLimit = limit;
        return true;
    }
    if (SameName(name, "DefaultRule")) {
        Rule rule = Rule::Log;
        if (!RuleFromName(value, rule))
            return false;
        settings.DefaultRule = rule;
        return true;
    }
    return false;
}

bool ReadRuleEntry(std::string_view name, std::string_view value, Settings& settings)
{
    std::int64_t code = 0;
    Rule rule = Rule::Log;
    if (!ParseInteger(name, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), code) ||
        !RuleFromName(value, rule))
        return false;
    // The range check makes the cast lossless. Keys are numbers, so "7" and "+007" set the same
    // entry.
    settings.Rules[static_cast<std::int32_t>(code)] = rule;
    return true;
}

// False when the line is unreadable.
bool ReadLine(std::string_view line, Section& section, Settings& settings)
{
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return true;
    if (line.front() == '[') {
        // A lone "[" fails here too, so the length minus 2 below cannot wrap. Leaving the old
        // section keeps the entries that follow from being filed under it.
        if (line.back() != ']') {
            section = Section::Unknown;
            return false;
        }
        section = SectionNamed(Trim(line.substr(1, line.size() - 2)));
        return section != Section::Unknown;
    }
    // The first '=' splits the line, so a value may itself contain one.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view value = Unquote(Trim(line.substr(equals + 1)));
    switch (section) {
    case Section::Main: return ReadMainEntry(name, value, settings);
    case Section::Rules: return ReadRuleEntry(name, value, settings);
    case Section::None:
    case Section::Unknown: break;
    }
    return false;
}

}  // namespace

Settings ParseSettings(std::string_view text)
{
    // Left in place, the mark would hide the '[' of a header on the first line, and the entries
    // under it would be refused.
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        text.remove_prefix(kUtf8Bom.size());

    Settings settings;
    Section section = Section::None;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!ReadLine(Trim(raw), section, settings))
            settings.BadLines.push_back(number);
    }
    return settings;
}

}  // namespace faultlib::core
