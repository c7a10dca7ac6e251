// Reading the settings file.
#include "hostenv/faultlib32/core/Settings.h"

#include <limits>

#include "hostenv/common/DecimalText.h"
#include "hostenv/common/IniText.h"
#include "hostenv/common/LineText.h"
#include "hostenv/common/TextCase.h"

namespace faultlib::core {

namespace {

// Reads the settings text line by line into a Settings value. ParseSettings refuses unusable
// encodings, then passes each trimmed line to ReadLine, which either changes the current section
// or hands a name and value to that section's reader. The section carries over from line to line,
// so the order of lines matters. A false from any reader ends up as a line number in BadLines, and
// reading goes on.
enum class Section { None, Main, Rules, Unknown };

// Blanks, and the carriage return of a line that ended in CR LF, the form feed and vertical tab.
bool IsSpace(char c) { return hostenv::IsBlank(c) || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) { return hostenv::Trim(text, IsSpace); }

using hostenv::EqualsNoCase;

// Numbers of the settings file: an optional sign, then at most 12 decimal digits.
constexpr hostenv::DecimalForm kIntegerForm{true, true, 12};

Section SectionNamed(std::string_view name)
{
    if (EqualsNoCase(name, "faultlib32"))
        return Section::Main;
    if (EqualsNoCase(name, "rules"))
        return Section::Rules;
    return Section::Unknown;
}

bool ReadMainEntry(std::string_view name, std::string_view value, Settings& settings)
{
    // An empty value is accepted and stored as "", which stays distinct from the unset optional of
    // a file without this entry.
    if (EqualsNoCase(name, "ErrorFile")) {
        settings.ErrorFile = std::string(value);
        return true;
    }
    if (EqualsNoCase(name, "ErrorFileLimit")) {
        // Both 0 and 2147483648 fall outside the range; the line is then bad and a limit read
        // earlier stands.
        const std::optional<std::int64_t> limit =
            hostenv::ReadDecimal<std::int64_t>(value, 1, std::numeric_limits<std::int32_t>::max(), kIntegerForm);
        if (!limit)
            return false;
        settings.ErrorFileLimit = *limit;
        return true;
    }
    if (EqualsNoCase(name, "DefaultRule")) {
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
    // The code is the text left of the equals sign; limiting it to the int32 range keeps the cast
    // below lossless.
    const std::optional<std::int64_t> code = hostenv::ReadDecimal<std::int64_t>(
        name, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), kIntegerForm);
    Rule rule = Rule::Log;
    if (!code || !RuleFromName(value, rule))
        return false;
    settings.Rules[static_cast<std::int32_t>(*code)] = rule;
    return true;
}

// False when the line is unreadable.
bool ReadLine(std::string_view line, Section& section, Settings& settings)
{
    if (line.empty() || hostenv::IsCommentLine(line))
        return true;
    if (line.front() == '[') {
        line = Trim(hostenv::CutInlineComment(line));
        if (line.back() != ']') {
            // Leaves the previous section, so that entries after a broken header are not taken
            // into it but counted as bad lines.
            section = Section::Unknown;
            return false;
        }
        // The line starts with '[' and ends with ']', so it has at least two characters and the
        // subtraction cannot wrap; "[]" gives an empty name.
        section = SectionNamed(Trim(line.substr(1, line.size() - 2)));
        return section != Section::Unknown;
    }
    // Splits at the first equals sign, so a path may itself contain more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view name = Trim(line.substr(0, equals));
    const hostenv::IniValue read = hostenv::ReadIniValue(Trim(line.substr(equals + 1)));
    if (read.Fault != nullptr)
        return false;
    // Quoted text keeps its outer blanks; only unquoted text is trimmed.
    const std::string_view value = read.Quoted ? read.Text : Trim(read.Text);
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
    Settings settings;
    // Returns before any line is read, so every setting stays unset and BadLines stays empty.
    if (std::optional<std::string> problem = hostenv::UnusableEncoding(text)) {
        settings.EncodingProblem = std::move(*problem);
        return settings;
    }
    Section section = Section::None;
    hostenv::ForEachIniLine(text, [&](int number, std::string_view raw) {
        if (!ReadLine(Trim(raw), section, settings))
            settings.BadLines.push_back(number);
    });
    return settings;
}

}  // namespace faultlib::core
