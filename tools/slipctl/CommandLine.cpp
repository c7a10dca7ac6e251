// Parsing slipctl's command line with CLI11.
#include "tools/slipctl/CommandLine.h"

#include <sstream>

#include <CLI/CLI.hpp>

#include "tools/slipctl/CommandTable.h"
#include "tools/slipctl/ExitCodes.h"

namespace slipctl {

namespace {

// Follows the program's display name, hence the blank in front. It is written by hand, so a new
// subcommand or global option has to be added here as well.
constexpr const char* kUsageLine =
    " [--device N] [--driver PATH] [--config FILE] print|status|cancel|drawer|version|check|help\n";

// The doubled backslashes are C++ escapes: the user sees \e, \xHH and, for the last notation, two
// backslashes.
std::string Footer()
{
    return std::string(
               "Text notation of print --text (UTF-8, converted to code page 1251):\n"
               "  {ESC} or \\e  ESC    \\xHH  byte HH    \\n \\r  line feed, carriage return    \\\\  backslash\n"
               "The driver's commands (ESC and a code): slipctl help commands\n"
               "A file name that starts with '-' goes after \"--\": slipctl print -- -slip.bin\n") +
           kExitCodeText;
}

}  // namespace

// CLI11 writes the values straight into parsed.Opts while it parses. Run stays false on the way
// out after help or a mistake and becomes true at the very end, so a caller that finds it true has
// a complete set of options.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    ParsedCommandLine parsed;
    // The options registered below keep references to these fields, so parsed must stay alive and
    // in place until app.parse has returned.
    Options& opts = parsed.Opts;
    CLI::App app{"slipctl: a command-line host for the SP-298 slip printer driver", "slipctl"};
    // Inherited by every subcommand made after it: "/home/me/slip.txt" is a file, not an option.
    app.allow_windows_style_options(false);
    app.footer(Footer());
    // Exactly one subcommand: slipctl without a command is a parse error and ends with kExitUsage.
    app.require_subcommand(1);
    app.add_option("--device", opts.Device, "device number of the printer, 0 to 255 (default 0)")
        ->check(CLI::Range(0, 255));
    app.add_option("--driver", opts.Driver, "driver library to load (default sp298.dll beside slipctl)");
    app.add_option("--config", opts.Config,
                   "parameter file of the stand-in CFGSTORE.DLL for this run (sets CFGSTORE_FILE)");

    CLI::App* print = app.add_subcommand("print", "print a file (raw print-buffer bytes) or - for standard input");
    print->add_option("FILE", opts.File, "the print buffer, - for standard input")->required();
    print->add_flag("--text", opts.Text, "FILE is UTF-8 text in the notation below");
    // The range starts at 0, so no value typed here can be taken for the -1 that stands for the
    // default.
    print->add_option("--wait", opts.WaitSeconds,
                      "wait at most SECONDS for the printer to take the output (default 60, plus 1 per 1000 bytes)")
        ->check(CLI::Range(0, kMaxWaitSeconds));
    CLI::App* status = app.add_subcommand("status", "show the printer's status in words");
    CLI::App* cancel = app.add_subcommand("cancel", "cancel printing: drop the output not yet sent");
    CLI::App* drawer = app.add_subcommand("drawer", "send the drawer-opening pulse");
    CLI::App* version = app.add_subcommand("version", "show the driver's version resource and exports");
    CLI::App* check = app.add_subcommand("check", "check a parameter file (default: the one the driver reads)");
    // Shares opts.File with print, which does no harm because one subcommand runs at a time. It is
    // not required: left out, it stays "" and RunCheck chooses the file.
    check->add_option("FILE", opts.File, "the parameter file");
    CLI::App* help = app.add_subcommand("help", "this text; help commands: the driver's command language");
    std::string topic;
    // The topic can be "commands" or absent, so the code after the parse needs to test only
    // whether it is empty.
    help->add_option("TOPIC", topic, "commands")->check(CLI::IsMember({"commands"}));

    // CLI11 writes its messages into these streams instead of the console; the caller prints them.
    std::ostringstream out;
    std::ostringstream err;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports --help by throwing a ParseError, with exit code 0. The code therefore
        // separates help from a mistake, not the fact that something was thrown.
        const int code = app.exit(e, out, err);
        // CLI11 has a different number for each kind of mistake; they all become kExitUsage here.
        parsed.ExitCode = code == 0 ? kExitOk : kExitUsage;
        parsed.Out = out.str();
        parsed.Err = err.str();
        if (code != 0)
            parsed.Err += app.get_display_name() + kUsageLine;
        return parsed;
    }
    // Run stays false and ExitCode stays 0, so the caller prints the text and loads no driver.
    if (help->parsed()) {
        parsed.Out = topic.empty() ? app.help() : CommandTableText();
        return parsed;
    }
    // A new subcommand needs its own branch here; without one Action stays Command::None and
    // RunOnPrinter answers "no command".
    if (print->parsed())
        opts.Action = Command::Print;
    else if (status->parsed())
        opts.Action = Command::Status;
    else if (cancel->parsed())
        opts.Action = Command::Cancel;
    else if (drawer->parsed())
        opts.Action = Command::Drawer;
    else if (version->parsed())
        opts.Action = Command::Version;
    else if (check->parsed())
        opts.Action = Command::Check;
    parsed.Run = true;
    return parsed;
}

}  // namespace slipctl
