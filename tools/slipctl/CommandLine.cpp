#include "tools/slipctl/CommandLine.h"

#include <sstream>

#include <CLI/CLI.hpp>

#include "tools/slipctl/ExitCodes.h"

namespace slipctl {

namespace {

constexpr const char* kFooter =
    "Text notation of print --text (UTF-8, converted to code page 1251):\n"
    "  {ESC} or \\e  ESC    \\xHH  byte HH    \\n \\r  line feed, carriage return    \\\\  backslash\n"
    "Exit codes: 0 ok, 1 usage, 2 driver or host library missing, 3 printer does not open,\n"
    "  4 print failed, 5 raised report from the driver, 6 input unreadable or unconvertible";

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    ParsedCommandLine parsed;
    Options& opts = parsed.Opts;
    CLI::App app{"slipctl: a command-line host for the SP-298 slip printer driver", "slipctl"};
    app.footer(kFooter);
    app.require_subcommand(1);
    app.add_option("--device", opts.Device, "device number of the printer (default 0)");
    app.add_option("--driver", opts.Driver, "driver library to load (default sp298.dll)");

    CLI::App* print = app.add_subcommand("print", "print a file (raw print-buffer bytes) or - for standard input");
    print->add_option("FILE", opts.File, "the print buffer, - for standard input")->required();
    print->add_flag("--text", opts.Text, "FILE is UTF-8 text in the notation below");
    CLI::App* status = app.add_subcommand("status", "show the printer's status in words");
    CLI::App* cancel = app.add_subcommand("cancel", "cancel printing");
    CLI::App* drawer = app.add_subcommand("drawer", "open the cash drawer");
    CLI::App* version = app.add_subcommand("version", "show the driver's version resource and exports");

    std::ostringstream out;
    std::ostringstream err;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        parsed.ExitCode = code == 0 ? kExitOk : kExitUsage;
        parsed.Out = out.str();
        parsed.Err = err.str();
        if (code != 0)
            parsed.Err += app.get_display_name() + " [--device N] [--driver PATH] print|status|cancel|drawer|version\n";
        return parsed;
    }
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
    parsed.Run = true;
    return parsed;
}

}  // namespace slipctl
