// A parameter file of the stand-in CFGSTORE.DLL read by the library's own parser
// (hostenv/cfgstore/core), with the line of every section and entry, so that messages can point
// at them.  What the parser makes of the file is exactly what the library answers the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostenv/cfgstore/core/ParameterFile.h"

namespace slipctl {

// The sets a driver asks for are its device numbers, 0 to this.
constexpr std::int32_t kLargestDeviceNumber = 255;

struct SectionLine {
    std::string Name;       // the driver file name as written
    std::int32_t Set = 0;
    int Line = 0;           // of its first header
};

struct EntryLine {
    std::size_t Section = 0;  // index into Sections
    std::int32_t Number = 0;  // -1: the port binding
    cfgstore::ParameterValue Value;
    int Line = 0;
};

// An entry whose value reads otherwise since a blank followed by '#' starts a comment too.
struct CommentChange {
    int Line = 0;
    std::string Value;    // what the value is now
    std::string Comment;  // the text that is a comment now
};

struct ParameterFileView {
    cfgstore::ParsedFile Parsed;      // the library's reading: its parameters and the lines it skips
    std::vector<SectionLine> Sections;  // in file order, a section written twice once
    std::vector<EntryLine> Entries;     // the entries the library keeps, in file order
    std::vector<CommentChange> CommentChanges;  // in file order

    // The index of the section the library finds for the key (any letter case) and set; -1 when none.
    int FindSection(std::string_view driverName, std::int32_t set) const;
    // The entry of a section and number; null when there is none.
    const EntryLine* FindEntry(std::size_t section, std::int32_t number) const;
};

ParameterFileView ReadParameterFileView(std::string_view text);

// "[sp298.dll 0]"
std::string SectionName(const SectionLine& section);

}  // namespace slipctl
