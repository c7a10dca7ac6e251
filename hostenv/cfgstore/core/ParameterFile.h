// The whole parameter file: its parameters by section (driver file name and set) and number,
// and the lines that could not be read.  A line that cannot be read is skipped; every other
// line counts as if it were not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostenv/cfgstore/core/ParameterLine.h"

namespace cfgstore {

struct LineFault {
    int Line = 0;  // from 1
    std::string Reason;
};

class ParameterTable {
public:
    // The parameter of a key (compared without regard to letter case), set and number; null
    // when absent.
    const ParameterValue* Find(std::string_view key, std::int32_t set, std::int32_t number) const;
    bool Empty() const { return sections_.empty(); }

    // The line that gave the parameter, 0 when there is none yet; for the parser.
    int LineOf(std::string_view key, std::int32_t set, std::int32_t number) const;
    void Add(std::string_view key, std::int32_t set, std::int32_t number, ParameterValue value, int line);

private:
    struct Entry {
        ParameterValue Value;
        int Line = 0;
    };
    using SectionKey = std::pair<std::string, std::int32_t>;  // lower-case name, set
    const Entry* Lookup(std::string_view key, std::int32_t set, std::int32_t number) const;

    std::map<SectionKey, std::map<std::int32_t, Entry>> sections_;
};

struct ParsedFile {
    // Why the file cannot be read at all, for a file in UTF-16 and the like
    // (hostenv::UnusableEncoding); "" when it was read.  Then there is nothing else.
    std::string EncodingProblem;
    ParameterTable Parameters;
    std::vector<LineFault> Faults;  // the first ones, up to the number asked for
    std::size_t FaultCount = 0;     // all of them
};

// Reads a whole file in one pass.  Lines end with LF or CR LF; a UTF-8 byte order mark at the
// start is skipped; a file in an encoding of several bytes a character is not read.  A section may appear more than once; a parameter given again in its
// section is a fault and the first one stays.  Entries before the first section are faults.
// Keeps the first keepFaults faults and counts the rest, so that a file of bad lines costs no
// memory per line.
ParsedFile ParseParameterFile(std::string_view text,
                              std::size_t keepFaults = std::numeric_limits<std::size_t>::max());

}  // namespace cfgstore
