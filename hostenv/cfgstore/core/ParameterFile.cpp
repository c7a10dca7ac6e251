// Reading the whole parameter file.
#include "hostenv/cfgstore/core/ParameterFile.h"

#include <optional>

#include "hostenv/common/IniText.h"
#include "hostenv/common/TextCase.h"

namespace cfgstore {
namespace {

// Turns the text of a parameter file into a table of values, sorted by section and number, and a
// list of the lines it could not use. Each line is read on its own by ParseParameterLine; a
// section header sets the name and set under which the entries after it are filed. Storing and
// looking up both put the name in lower case first, so the two must go on using the same key form.
std::string LowerCase(std::string_view text) { return hostenv::LowerCase(std::string(text)); }

std::string NumberName(std::int32_t number)
{
    return number == -1 ? std::string("port binding") : "parameter " + std::to_string(number);
}

}  // namespace

const ParameterTable::Entry* ParameterTable::Lookup(std::string_view key, std::int32_t set,
                                                    std::int32_t number) const
{
    const auto section = sections_.find(SectionKey(LowerCase(key), set));
    if (section == sections_.end())
        return nullptr;
    const auto entry = section->second.find(number);
    return entry == section->second.end() ? nullptr : &entry->second;
}

// The pointer leads into the table's own map, so it must not be used once the table is replaced or
// destroyed.
const ParameterValue* ParameterTable::Find(std::string_view key, std::int32_t set, std::int32_t number) const
{
    const Entry* entry = Lookup(key, set, number);
    return entry != nullptr ? &entry->Value : nullptr;
}

// 0 can stand for "absent" because lines are numbered from 1.
int ParameterTable::LineOf(std::string_view key, std::int32_t set, std::int32_t number) const
{
    const Entry* entry = Lookup(key, set, number);
    return entry != nullptr ? entry->Line : 0;
}

void ParameterTable::Add(std::string_view key, std::int32_t set, std::int32_t number, ParameterValue value,
                         int line)
{
    // Replaces an entry that is already there, so the parser asks LineOf first. The section comes
    // into being with its first entry: a header alone leaves the table empty.
    sections_[SectionKey(LowerCase(key), set)][number] = Entry{std::move(value), line};
}

ParsedFile ParseParameterFile(std::string_view text, std::size_t keepFaults)
{
    ParsedFile file;
    if (std::optional<std::string> problem = hostenv::UnusableEncoding(text)) {
        file.EncodingProblem = std::move(*problem);
        return file;
    }
    // The reason comes as a callable, so its text is built only for a fault that is kept. With
    // keepFaults 2 and five bad lines, Faults holds 2 and FaultCount is 5.
    const auto fault = [&](int lineNumber, auto&& reason) {
        ++file.FaultCount;
        if (file.Faults.size() < keepFaults)
            file.Faults.push_back({lineNumber, std::string(reason())});
    };
    bool inSection = false;
    std::string sectionName;
    std::int32_t sectionSet = 0;
    ForEachParameterFileLine(text, [&](int lineNumber, std::string_view line) {
        ParsedLine parsed = ParseParameterLine(line);
        switch (parsed.What) {
        case ParsedLine::Kind::Blank:
            break;
        case ParsedLine::Kind::Fault:
            fault(lineNumber, [&] { return std::move(parsed.Reason); });
            break;
        case ParsedLine::Kind::Section:
            inSection = true;
            sectionName = std::move(parsed.SectionName);
            sectionSet = parsed.Set;
            break;
        case ParsedLine::Kind::Entry: {
            if (!inSection) {
                fault(lineNumber, [] { return "entry before the first section header"; });
                break;
            }
            // Compared as numbers, not as written: "0x1 = a" after "1 = b" in the same section is
            // a repeat.
            const int first = file.Parameters.LineOf(sectionName, sectionSet, parsed.Number);
            if (first != 0) {
                fault(lineNumber, [&] {
                    return NumberName(parsed.Number) + " given again (first in line " + std::to_string(first) + ")";
                });
                break;
            }
            file.Parameters.Add(sectionName, sectionSet, parsed.Number, std::move(parsed.Value), lineNumber);
            break;
        }
        }
    });
    return file;
}

}  // namespace cfgstore
