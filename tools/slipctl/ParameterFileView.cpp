// Reading a parameter file with the stand-in parameter library's parser, line by line.
#include "tools/slipctl/ParameterFileView.h"

#include "hostenv/cfgstore/core/ParameterLine.h"
#include "hostenv/common/IniText.h"
#include "hostenv/common/TextCase.h"

namespace slipctl {
namespace {

// The comment the line's value starts with a blank and '#' under the rule of today, where the
// rule of before (only ';') had none, or had it later; "" when the value reads the same.
std::string CommentNowStarted(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::string();
    std::string_view value = hostenv::Trim(line.substr(equals + 1));
    if (!value.empty() && value.back() == '\r')
        value.remove_suffix(1);
    if (!value.empty() && value.front() == '"') {
        const std::size_t close = value.find('"', 1);
        if (close == std::string_view::npos)
            return std::string();
        value = value.substr(close + 1);
    }
    const std::size_t now = hostenv::InlineCommentStart(value);
    const std::size_t before = hostenv::SemicolonCommentStart(value);
    if (now == std::string_view::npos || now == before)
        return std::string();
    return std::string(hostenv::Trim(value.substr(now, before == std::string_view::npos ? before : before - now)));
}

}  // namespace

int ParameterFileView::FindSection(std::string_view driverName, std::int32_t set) const
{
    for (std::size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i].Set == set && hostenv::EqualsNoCase(Sections[i].Name, driverName))
            return static_cast<int>(i);
    return -1;
}

// The pointer refers into Entries, so it holds only while the view lives and the list is
// unchanged; null means that there is no such entry.
const EntryLine* ParameterFileView::FindEntry(std::size_t section, std::int32_t number) const
{
    for (const EntryLine& entry : Entries)
        if (entry.Section == section && entry.Number == number)
            return &entry;
    return nullptr;
}

ParameterFileView ReadParameterFileView(std::string_view text)
{
    ParameterFileView view;
    view.Parsed = cfgstore::ParseParameterFile(text);

    // The same lines as the library's.
    int section = -1;
    cfgstore::ForEachParameterFileLine(text, [&](int lineNumber, std::string_view lineText) {
        const cfgstore::ParsedLine line = cfgstore::ParseParameterLine(lineText);
        if (line.What == cfgstore::ParsedLine::Kind::Section) {
            section = view.FindSection(line.SectionName, line.Set);
            if (section < 0) {
                view.Sections.push_back({line.SectionName, line.Set, lineNumber});
                section = static_cast<int>(view.Sections.size()) - 1;
            }
        }
        if (line.What == cfgstore::ParsedLine::Kind::Entry) {
            const std::string comment = CommentNowStarted(lineText);
            if (!comment.empty())
                view.CommentChanges.push_back({lineNumber, line.Value.Text, comment});
        }
        if (line.What == cfgstore::ParsedLine::Kind::Entry && section >= 0) {
            const SectionLine& owner = view.Sections[static_cast<std::size_t>(section)];
            // Only the entry the library keeps: a number given again in its section is skipped.
            if (view.Parsed.Parameters.LineOf(owner.Name, owner.Set, line.Number) == lineNumber)
                view.Entries.push_back({static_cast<std::size_t>(section), line.Number, line.Value, lineNumber});
        }
    });
    return view;
}

// DiagnoseOpenFailure builds the wanted header in this same form, so that NearestName compares
// like with like; change both together.
std::string SectionName(const SectionLine& section)
{
    return "[" + section.Name + " " + std::to_string(section.Set) + "]";
}

}  // namespace slipctl
