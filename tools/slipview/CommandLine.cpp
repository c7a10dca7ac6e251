// Parsing slipview's command line, its help text and its notice about standard input.
#include "tools/slipview/CommandLine.h"

#include "tools/slipview/InputReader.h"

namespace slipview {

bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error)
{
    options = Options{};
    bool haveInput = false;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!onlyFiles && (a == "--help" || a == "-h")) {
            options.Help = true;
        } else if (!onlyFiles && a == "--transcript") {
            options.Transcript = true;
        } else if (!onlyFiles && (a == "--png" || a.rfind("--png=", 0) == 0)) {
            if (a == "--png") {
                if (i + 1 == args.size()) {
                    error = "--png needs a file name";
                    return false;
                }
                options.PngPath = args[++i];
            } else {
                options.PngPath = a.substr(6);
            }
            if (options.PngPath.empty()) {
                error = "--png needs a file name";
                return false;
            }
        } else if (!onlyFiles && a == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (haveInput) {
            error = "more than one input file";
            return false;
        } else {
            options.Input = a;
            options.InputGiven = true;
            haveInput = true;
        }
    }
    if (options.PngPath.empty())
        options.Transcript = true;
    return true;
}

std::string UsageText()
{
    return "usage: slipview [--png OUT.png] [--transcript] [FILE|-]\n"
           "\n"
           "Shows what an SP-298 slip printer does with the bytes it receives (a capture\n"
           "file, or standard input when FILE is - or missing).\n"
           "\n"
           "  --transcript   write one line per command or text run to standard output,\n"
           "                 text decoded from code page 866 to UTF-8, unknown bytes in hex\n"
           "                 (the default when --png is not given)\n"
           "  --png OUT.png  draw the slip into OUT.png\n"
           "  -h, --help     show this text\n"
           "\n"
           "Inputs above " + std::to_string(kMaxInputBytes) + " bytes are refused.\n"
           "\n"
           "Exit codes: 0 done; 1 wrong command line; 2 input unreadable or too large;\n"
           "3 picture not made or not written; 4 transcript not written.\n";
}

}  // namespace slipview

namespace slipview {

std::string StandardInputNotice(const Options& options, bool standardInputIsTerminal)
{
    if (options.InputGiven || !standardInputIsTerminal || options.Help)
        return std::string();
    return "slipview: reading the printer's bytes from standard input (end with Ctrl-D); "
           "to read a capture file: slipview FILE (slipview --help)\n";
}

}  // namespace slipview
