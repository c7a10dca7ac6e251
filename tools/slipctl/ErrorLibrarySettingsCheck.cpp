// Checking faultlib32.ini.
#include "tools/slipctl/ErrorLibrarySettingsCheck.h"

#include <algorithm>

#include "hostenv/common/IniText.h"
#include "hostenv/faultlib32/core/Settings.h"

namespace slipctl {
namespace {

// The blanks the library trims off names and values: also a line's carriage return.
bool IsSpace(char c) { return hostenv::IsBlank(c) || c == '\r' || c == '\f' || c == '\v'; }

// What the value of an entry line was before comments after a value: all of it, without the
// quotes around it.
std::string_view ValueBefore(std::string_view value)
{
    value = hostenv::Trim(value, IsSpace);
    // The length test keeps a lone quote from being taken as both the opening and the closing one,
    // which would make size() - 2 wrap around.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// What it is now.
std::string_view ValueNow(std::string_view value)
{
    const hostenv::IniValue read = hostenv::ReadIniValue(hostenv::Trim(value, IsSpace));
    // Cutting off a comment can leave blanks at the end of an unquoted value, so it is trimmed
    // again; blanks inside quotes belong to the value and stay.
    return read.Quoted ? read.Text : hostenv::Trim(read.Text, IsSpace);
}

}  // namespace

// Works in two passes: the library's parser supplies the lines it skips, then each remaining entry
// line is read by the former and the present value rule and reported when the results differ. The
// findings are put in line order at the end.
std::vector<FileFinding> CheckErrorLibrarySettings(const std::string& path, std::string_view text)
{
    std::vector<FileFinding> findings;
    const faultlib::core::Settings settings = faultlib::core::ParseSettings(text);
    if (!settings.EncodingProblem.empty()) {
        findings.push_back({path, 0, settings.EncodingProblem + "; the error library reads nothing from it"});
        return findings;
    }
    for (const int line : settings.BadLines)
        findings.push_back({path, line, "the error library skips this line (a known section, then Name=value: "
                                        "ErrorFile, ErrorFileLimit, DefaultRule, or CODE=log|ignore|raise under [rules])"});
    hostenv::ForEachIniLine(text, [&](int number, std::string_view line) {
        const std::string_view content = hostenv::Trim(line, IsSpace);
        const std::size_t equals = content.find('=');
        // Only entry lines have a value to compare. The test for empty content comes first because
        // front() needs at least one character.
        if (content.empty() || hostenv::IsCommentLine(content) || content.front() == '[' ||
            equals == std::string_view::npos)
            return;
        // A skipped line already has its finding, and its value takes no effect under either rule.
        if (std::find(settings.BadLines.begin(), settings.BadLines.end(), number) != settings.BadLines.end())
            return;
        const std::string_view before = ValueBefore(content.substr(equals + 1));
        const std::string_view now = ValueNow(content.substr(equals + 1));
        // For "ErrorFile=a.log ; main" before is "a.log ; main" and now is "a.log", so the line is
        // reported. A value written as "a.log" in quotes gives a.log both ways and passes.
        if (before == now)
            return;
        findings.push_back({path, number, "the value is \"" + std::string(now) + "\" now, \"" + std::string(before) +
                                              "\" before: after a value a blank followed by '#' or ';' starts a "
                                              "comment; put the whole value in quotes if the text belongs to it"});
    });
    // Merges the findings of the two passes by line; being stable, the sort keeps findings of the
    // same line in the order they were added.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const FileFinding& a, const FileFinding& b) { return a.Line < b.Line; });
    return findings;
}

}  // namespace slipctl
