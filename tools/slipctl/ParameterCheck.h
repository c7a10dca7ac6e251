// `slipctl check`: the mistakes of a parameter file that change the driver's settings silently,
// each with its line, and what the driver makes of every section.  The file is read with the
// stand-in parameter library's own parser and the driver's own setting rules, so what is
// reported here is what a printer opened with the file gets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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
    // Whether the system has a COM port of that name ("COM3"): nullopt where it cannot say.
    std::function<std::optional<bool>(const std::string&)> SerialPortExists;
};

// A binding to NETPORT.DLL: its line and the port index it names, for the check of the file
// NETPORT.DLL reads (NetPortFileCheck.h).
struct NetBinding {
    int Line = 0;
    std::uint8_t Index = 0;
};

struct CheckReport {
    std::vector<CheckFinding> Findings;  // in line order
    std::vector<std::string> Sections;   // per section: what the driver reads from it
    std::vector<NetBinding> NetBindings; // in line order
};

CheckReport CheckParameterFile(std::string_view text, const CheckContext& context);

}  // namespace slipctl
