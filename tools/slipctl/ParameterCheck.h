// `slipctl check`: the mistakes of a parameter file that change the driver's settings silently,
// each with its line, and what the driver makes of every section.  The file is read with the
// stand-in parameter library's own parser and the driver's own setting rules, so what is
// reported here is what a printer opened with the file gets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace slipctl {

struct CheckFinding {
    int Line = 0;        // from 1
    std::string Text;    // what is wrong and what the driver makes of it
};

struct CheckContext {
    std::string DriverName = "sp298.dll";                        // for "did you mean" hints
    std::function<bool(const std::string&)> DriverFileExists;    // a driver file of that name is where the driver is
    std::function<bool(const std::string&)> PortLibraryExists;   // a port driver of that name is found
    std::string PortLibraryPlaces;                               // where port drivers are looked for, in words
};

struct CheckReport {
    std::vector<CheckFinding> Findings;  // in line order
    std::vector<std::string> Sections;   // per section: what the driver reads from it
};

CheckReport CheckParameterFile(std::string_view text, const CheckContext& context);

}  // namespace slipctl
