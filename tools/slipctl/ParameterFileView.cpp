// Reading a parameter file with the stand-in parameter library's parser, line by line.
#include "tools/slipctl/ParameterFileView.h"

#include "hostenv/cfgstore/core/ParameterLine.h"
#include "hostenv/common/TextCase.h"

namespace slipctl {

int ParameterFileView::FindSection(std::string_view driverName, std::int32_t set) const
{
    for (std::size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i].Set == set && hostenv::EqualsNoCase(Sections[i].Name, driverName))
            return static_cast<int>(i);
    return -1;
}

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
        } else if (line.What == cfgstore::ParsedLine::Kind::Entry && section >= 0) {
            const SectionLine& owner = view.Sections[static_cast<std::size_t>(section)];
            // Only the entry the library keeps: a number given again in its section is skipped.
            if (view.Parsed.Parameters.LineOf(owner.Name, owner.Set, line.Number) == lineNumber)
                view.Entries.push_back({static_cast<std::size_t>(section), line.Number, line.Value, lineNumber});
        }
    });
    return view;
}

std::string SectionName(const SectionLine& section)
{
    return "[" + section.Name + " " + std::to_string(section.Set) + "]";
}

}  // namespace slipctl
