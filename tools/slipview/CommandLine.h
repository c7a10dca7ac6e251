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
    bool InputGiven = false;   // a file (or "-") was named
};

// Reads args (without the program name).  False with error set on a wrong command line.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error);

// The help text.
std::string UsageText();

// What slipview says before it reads standard input: "" unless no input was named and
// standard input is a terminal, where slipview would otherwise wait without a word.
std::string StandardInputNotice(const Options& options, bool standardInputIsTerminal);

}  // namespace slipview
