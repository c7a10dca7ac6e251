// The command line of slipview and its exit codes.
#pragma once

#include <string>
#include <vector>

namespace slipview {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,       // wrong command line
    kExitInput = 2,       // the input cannot be read or is too large
    kExitPicture = 3,     // the picture cannot be made (font missing) or written
    kExitOutput = 4,      // the transcript cannot be written
};

struct Options {
    bool Help = false;
    bool Transcript = false;   // also true when no --png is given
    std::string PngPath;       // empty: no picture
    std::string Input = "-";
};

// Reads args (without the program name).  False with error set on a wrong command line.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error);

// The help text.
std::string UsageText();

}  // namespace slipview
