// The command line of slipctl:
//   slipctl [--device N] [--driver PATH] [--config FILE] COMMAND
//     print [--text] [--wait SECONDS] FILE|-    status    cancel    drawer    version
//     check [FILE]    help [commands]
// "--" ends the options: every word after it is a file name, also one that starts with '-'.
// No option starts with '/', so an absolute path under Wine is a file name.
#pragma once

#include <cstdint>
#include <string>

namespace slipctl {

enum class Command { None, Print, Status, Cancel, Drawer, Version, Check };

// The longest --wait, in seconds (a day).
constexpr std::int32_t kMaxWaitSeconds = 86400;

struct Options {
    std::int32_t Device = 0;          // 0 to 255
    std::string Driver = "sp298.dll";
    std::string Config;               // --config: the parameter file for this run ("" = the usual one)
    Command Action = Command::None;
    std::string File;                 // print: the file, "-" for standard input; check: the file or ""
    bool Text = false;                // print: the file is text in the notation of TextNotation.h
    std::int32_t WaitSeconds = -1;    // print: the most to wait for pending output; -1 = the default
};

struct ParsedCommandLine {
    bool Run = false;   // true: carry out Opts; false: print Out and Err and exit with ExitCode
    int ExitCode = 0;   // 0 after --help and help, kExitUsage after a wrong command line
    Options Opts;
    std::string Out;    // help text, or the command table of "help commands"
    std::string Err;    // what is wrong, with a hint at --help
};

// Parses argv (argv[0] the program's name).
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace slipctl
