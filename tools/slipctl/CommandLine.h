// The command line of slipctl:  slipctl [--device N] [--driver PATH] COMMAND
//   print [--text] FILE|-    status    cancel    drawer    version
#pragma once

#include <cstdint>
#include <string>

namespace slipctl {

enum class Command { None, Print, Status, Cancel, Drawer, Version };

struct Options {
    std::int32_t Device = 0;
    std::string Driver = "sp298.dll";
    Command Action = Command::None;
    std::string File;   // print: the file, "-" for standard input
    bool Text = false;  // print: the file is text in the notation of TextNotation.h
};

struct ParsedCommandLine {
    bool Run = false;   // true: carry out Opts; false: print Out and Err and exit with ExitCode
    int ExitCode = 0;   // 0 after --help, kExitUsage after a wrong command line
    Options Opts;
    std::string Out;    // help text
    std::string Err;    // what is wrong, with a hint at --help
};

// Parses argv (argv[0] the program's name).
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace slipctl
