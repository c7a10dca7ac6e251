// Parsing slipview's command line, its help text and its notice about standard input.
#include "tools/slipview/CommandLine.h"

#include "hostenv/common/DecimalText.h"
#include "tools/slipview/InputReader.h"

namespace slipview {

namespace {

// No sign, at most 20 decimal digits, 0 to max.
bool ReadNumber(const std::string& text, std::uint64_t max, std::uint64_t& value)
{
    const std::optional<std::uint64_t> read = hostenv::ReadDecimal<std::uint64_t>(text, 0, max, {false, false, 20});
    // On refused text value keeps what it held, so callers must test the result before using the
    // number.
    if (read)
        value = *read;
    return read.has_value();
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; false when it has none.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value,
                 std::string& error)
{
    // Callers check the argument with IsOption first; this function does not verify that the name
    // matches.
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 == args.size()) {
            error = name + " needs a value";
            return false;
        }
        // Moves the caller's index on to the value, so its loop does not read the value again as
        // an option or input file. The next argument is taken whatever it looks like: \"--png
        // --out\" names a file \"--out\".
        value = args[++i];
    } else {
        // The extra 1 skips the equals sign: for \"--png=a.png\" the value starts at index 6.
        value = a.substr(name.size() + 1);
    }
    // Catches both \"--png=\" and an empty argument after the name. Callers rely on a value never
    // being empty, as a non-empty PtyLink is what marks --pty as given.
    if (value.empty()) {
        error = name + " needs a value";
        return false;
    }
    return true;
}

// The name must match whole or be followed by an equals sign. A bare prefix test would let
// \"--state\" claim \"--state-file\" and \"--stall-after\" style names that share a beginning.
bool IsOption(const std::string& a, const char* name)
{
    const std::string n(name);
    return a == n || a.rfind(n + "=", 0) == 0;
}

}  // namespace

// Short form for the --listen option; the longer overload takes the option's name only to put it
// in its messages, so --web can share the parser.
bool ParseListenAddress(const std::string& text, ListenAddress& address, std::string& error)
{
    return ParseListenAddress("--listen", text, address, error);
}

// Splits the text into host and port by one of three forms: bracketed host, host before the last
// colon, or a bare port, which keeps the default host of ListenAddress. The result is gathered in
// a local and copied out at the end, so a failure leaves address unchanged.
bool ParseListenAddress(const std::string& option, const std::string& text, ListenAddress& address,
                        std::string& error)
{
    ListenAddress read;
    std::string port = text;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        // The size test comes before the index, so text ending at the bracket, with no port, is
        // refused without reading beyond it.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            error = option + " " + text + ": write [IPV6]:PORT, for example [::1]:9100";
            return false;
        }
        // With the closing bracket at index 4, the host is the 3 characters from index 1 and the
        // port starts at index 6, past the bracket and colon.
        read.Host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        read.Host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // The split was at the last colon, so another one left in the host means an unbracketed
        // IPv6 address, where host and port cannot be told apart.
        if (read.Host.find(':') != std::string::npos) {
            error = option + " " + text + ": an IPv6 address goes in brackets, for example [::1]:9100";
            return false;
        }
    }
    std::uint64_t number = 0;
    // An empty host comes from text such as \":9100\" or from empty brackets; a bare \"9100\"
    // passes because the default host was not overwritten. Port 0 is accepted, and the limit of
    // 65535 makes the cast below lossless.
    if (read.Host.empty() || !ReadNumber(port, 65535, number)) {
        error = option + " " + text + ": write [HOST:]PORT with PORT from 0 to 65535, for example 9100 or 0.0.0.0:9100";
        return false;
    }
    read.Port = static_cast<std::uint16_t>(number);
    address = read;
    return true;
}

// --paper 58|80 or --columns N.
bool ReadPaper(const std::vector<std::string>& args, std::size_t& i, Options& options, std::string& error)
{
    // The caller has already matched one of the two names, so anything other than --columns is
    // --paper here.
    const bool columns = IsOption(args[i], "--columns");
    const char* name = columns ? "--columns" : "--paper";
    std::string value;
    std::uint64_t n = 0;
    if (!OptionValue(args, i, name, value, error))
        return false;
    if (columns) {
        // The lower bound is tested apart because ReadNumber takes only a maximum; n is compared
        // only once the number has been read.
        if (!ReadNumber(value, kMaxColumns, n) || n < kMinColumns) {
            error = "--columns " + value + ": give the characters to a line, " + std::to_string(kMinColumns) + " to " +
                    std::to_string(kMaxColumns);
            return false;
        }
        // Both options write OnPaper, so when --paper and --columns are both given the later one
        // wins.
        options.OnPaper = ColumnsPaper(static_cast<int>(n));
        return true;
    }
    // The maximum of 80 only turns away large numbers early; values between, such as 70, are
    // refused by the exact comparison.
    if (!ReadNumber(value, 80, n) || (n != 58 && n != 80)) {
        error = "--paper " + value + ": give 58 or 80 (millimetres)";
        return false;
    }
    options.OnPaper = ReceiptPaper(static_cast<int>(n));
    return true;
}

// Works in two stages: one pass over the arguments fills options and notes what was given, then
// checks on combinations run on the whole result. On false, error holds the message and options
// may be partly filled, so callers should not use it.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error)
{
    options = Options{};
    bool haveInput = false;
    // Set by \"--\", after which each argument is an input file name, even one that starts with a
    // dash.
    bool onlyFiles = false;
    // These flags record that an option was given, which its value cannot show: \"--state ready\"
    // leaves the same state as no option at all.
    bool stallForGiven = false;
    bool serverOptionGiven = false;   // an option only a virtual printer takes
    bool listenOptionGiven = false;   // an option only --listen takes
    std::string value;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!onlyFiles && (a == "--help" || a == "-h")) {
            // Parsing goes on after --help, so a later mistake on the line still makes the whole
            // parse fail.
            options.Help = true;
        } else if (!onlyFiles && a == "--transcript") {
            options.Transcript = true;
        } else if (!onlyFiles && IsOption(a, "--png")) {
            if (!OptionValue(args, i, "--png", options.PngPath, error)) {
                // Replaces the message OptionValue has just written with one that says what kind
                // of value is wanted.
                error = "--png needs a file name";
                return false;
            }
        } else if (!onlyFiles && IsOption(a, "--out")) {
            if (!OptionValue(args, i, "--out", options.OutDir, error))
                return false;
        } else if (!onlyFiles && IsOption(a, "--listen")) {
            // The address is parsed only if a value was found, so the message about a missing
            // value is not overwritten.
            if (!OptionValue(args, i, "--listen", value, error) || !ParseListenAddress(value, options.ListenAt, error))
                return false;
            options.Listen = true;
        } else if (!onlyFiles && IsOption(a, "--pty")) {
            if (!OptionValue(args, i, "--pty", options.PtyLink, error))
                return false;
        } else if (!onlyFiles && IsOption(a, "--stall-after")) {
            std::uint64_t n = 0;
            if (!OptionValue(args, i, "--stall-after", value, error))
                return false;
            // The SIZE_MAX limit keeps the cast to size_t lossless on platforms where it is
            // narrower than 64 bits. Zero is accepted.
            if (!ReadNumber(value, SIZE_MAX, n)) {
                error = "--stall-after " + value + ": give the number of bytes read before the printer jams";
                return false;
            }
            options.Stall = true;
            options.StallAfter = static_cast<std::size_t>(n);
        } else if (!onlyFiles && IsOption(a, "--stall-for")) {
            std::uint64_t ms = 0;
            if (!OptionValue(args, i, "--stall-for", value, error))
                return false;
            // Zero passes ReadNumber, whose range starts at 0, so it has to be refused here.
            if (!ReadNumber(value, kMaxStallMs, ms) || ms == 0) {
                error = "--stall-for " + value + ": give milliseconds from 1 to " + std::to_string(kMaxStallMs);
                return false;
            }
            options.StallMs = static_cast<unsigned>(ms);
            stallForGiven = true;
        } else if (!onlyFiles && (IsOption(a, "--paper") || IsOption(a, "--columns"))) {
            if (!ReadPaper(args, i, options, error))
                return false;
        } else if (!onlyFiles && IsOption(a, "--state")) {
            if (!OptionValue(args, i, "--state", value, error))
                return false;
            if (!ParsePrinterState(value, options.State)) {
                error = "--state " + value + ": give one of " + PrinterStateNames();
                return false;
            }
            // Valid with --listen and --pty alike, unlike the options that set listenOptionGiven,
            // which need --listen itself.
            serverOptionGiven = true;
        } else if (!onlyFiles && IsOption(a, "--state-file")) {
            if (!OptionValue(args, i, "--state-file", options.StateFile, error))
                return false;
            serverOptionGiven = true;
        } else if (!onlyFiles && IsOption(a, "--idle-timeout")) {
            std::uint64_t s = 0;
            if (!OptionValue(args, i, "--idle-timeout", value, error))
                return false;
            // Zero is let through here, unlike for --stall-for and --max-connections, because it
            // means no time-out.
            if (!ReadNumber(value, kMaxIdleTimeoutS, s)) {
                error = "--idle-timeout " + value + ": give seconds from 0 (none) to " + std::to_string(kMaxIdleTimeoutS);
                return false;
            }
            options.IdleTimeoutS = static_cast<unsigned>(s);
            listenOptionGiven = true;
        } else if (!onlyFiles && IsOption(a, "--max-connections")) {
            std::uint64_t n = 0;
            if (!OptionValue(args, i, "--max-connections", value, error))
                return false;
            if (!ReadNumber(value, kMaxMaxConnections, n) || n == 0) {
                error = "--max-connections " + value + ": give a number from 1 to " + std::to_string(kMaxMaxConnections);
                return false;
            }
            options.MaxConnections = static_cast<unsigned>(n);
            listenOptionGiven = true;
        } else if (!onlyFiles && IsOption(a, "--web")) {
            if (!OptionValue(args, i, "--web", value, error) || !ParseListenAddress("--web", value, options.WebAt, error))
                return false;
            options.Web = true;
            serverOptionGiven = true;
        } else if (!onlyFiles && a == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && a.size() > 1 && a[0] == '-') {
            // Reached only when no known option matched, so new options must be tested above this
            // branch. A lone \"-\" is too short to match and goes on to be the input, meaning
            // standard input.
            error = "unknown option " + a;
            return false;
        } else if (haveInput) {
            // \"-\" counts as an input as well, so \"- a.bin\" is refused like two file names.
            error = "more than one input file";
            return false;
        } else {
            options.Input = a;
            options.InputGiven = true;
            haveInput = true;
        }
    }
    // The checks wait until all arguments are read, so order does not matter: \"--state ready
    // --listen 9100\" is as good as the reverse. The first failing check decides the message.
    if (options.Listen && !options.PtyLink.empty()) {
        error = "--listen and --pty: one virtual printer at a time";
        return false;
    }
    if (options.Live() && haveInput) {
        error = "a virtual printer (--listen, --pty) reads no file";
        return false;
    }
    if (options.Live() && !options.PngPath.empty()) {
        error = "--png draws a file's slip; a virtual printer writes one picture per slip with --out DIR";
        return false;
    }
    // stallForGiven is tested as well, so --stall-for alone without a virtual printer gets this
    // message rather than the one about --stall-after.
    if (!options.Live() && (options.Stall || stallForGiven)) {
        error = "--stall-after and --stall-for are for a virtual printer (--listen, --pty)";
        return false;
    }
    if (!options.Live() && serverOptionGiven) {
        error = "--state, --state-file and --web are for a virtual printer (--listen, --pty)";
        return false;
    }
    // Tests Listen, not Live(), so that --idle-timeout together with --pty is refused here after
    // passing the check above.
    if (!options.Listen && listenOptionGiven) {
        error = "--idle-timeout and --max-connections are for --listen";
        return false;
    }
    // Without --stall-after there is no point at which the stall would begin, so a duration alone
    // is refused.
    if (stallForGiven && !options.Stall) {
        error = "--stall-for needs --stall-after";
        return false;
    }
    // A transcript is the default output, dropped only when a file is drawn with --png and
    // --transcript is not given. --out alone does not drop it.
    if (options.PngPath.empty() || options.Live())
        options.Transcript = true;
    return true;
}

std::string UsageText()
{
    // Limits and defaults joined in with std::to_string follow their constants, and the state
    // names come from PrinterStateNames. The rest, such as the paper widths, code table 866, the
    // default host and the exit codes, is plain text to be kept in step by hand.
    return "usage: slipview [--png OUT.png] [--out DIR] [--transcript] [--paper 58|80 | --columns N] [FILE|-]\n"
           "       slipview --listen [HOST:]PORT [--out DIR] [--paper 58|80 | --columns N]\n"
           "                [--web [HOST:]PORT] [--state STATE] [--state-file FILE]\n"
           "                [--idle-timeout S] [--max-connections N] [--stall-after N [--stall-for MS]]\n"
           "       slipview --pty LINK [--out DIR] [--paper 58|80 | --columns N] [--web [HOST:]PORT]\n"
           "                [--state STATE] [--state-file FILE] [--stall-after N [--stall-for MS]]\n"
           "\n"
           "Shows what an SP-298 slip printer does with the bytes it receives (a capture\n"
           "file, or standard input when FILE is - or missing), or is a virtual printer that\n"
           "takes them from port drivers and ESC/POS clients and answers their status\n"
           "requests.\n"
           "\n"
           "  --transcript   write one line per command or text run to standard output,\n"
           "                 text decoded to UTF-8 by the code table of ESC t (866 unless\n"
           "                 told), unknown bytes in hex\n"
           "                 (the default when --png is not given)\n"
           "  --png OUT.png  draw the slip into OUT.png\n"
           "  --paper 58|80  draw on receipt paper of 58 mm (384 dots: font A 32 columns,\n"
           "                 font B 42) or 80 mm (576 dots: font A 48, font B 64)\n"
           "  --columns N    draw on a slip of N columns (" + std::to_string(kMinColumns) + "-" + std::to_string(kMaxColumns) + ", one font); the\n"
           "                 default is the SP-298's slip of 40 columns\n"
           "  --out DIR      draw one picture per slip into DIR, slip-0001.png and on,\n"
           "                 numbered on after the pictures already there (never over a\n"
           "                 file): at each end of form or cut, and for what follows the last one\n"
           "  --listen [HOST:]PORT\n"
           "                 a printer on the network (raw TCP, as NETPORT.DLL connects):\n"
           "                 serves every connection at once, each with its own transcript\n"
           "                 between the lines \"# connection from PEER (#N) begins\" and\n"
           "                 \"... ended|closed after its idle time-out|stopped after B bytes\";\n"
           "                 HOST 127.0.0.1 unless given (0.0.0.0: every interface), PORT 0:\n"
           "                 any free port, named on standard error\n"
           "  --idle-timeout S  close a connection that sent nothing for S seconds, as\n"
           "                 network printers do (default " + std::to_string(kDefaultIdleTimeoutS) + ", 0: never)\n"
           "  --max-connections N  serve at most N connections at once (default " + std::to_string(kDefaultMaxConnections) + ",\n"
           "                 at most " + std::to_string(kMaxMaxConnections) + "); one more is closed at once\n"
           "  --pty LINK     a printer on a serial line (as SERIAL.DLL opens it): makes a\n"
           "                 pseudo-terminal and links it at LINK, for example a Wine\n"
           "                 prefix's dosdevices/com5 for COM5\n"
           "  --state STATE  the state status requests (DLE EOT, GS r, GS a) report: " + PrinterStateNames() + "\n"
           "                 (default ready)\n"
           "  --state-file FILE  the state, changed while running: slipview reads FILE four\n"
           "                 times a second and takes its first word as the state\n"
           "                 (echo paper-out > FILE); FILE need not be there at first\n"
           "  --web [HOST:]PORT  a live page of the slips as they are drawn, newest first;\n"
           "                 HOST 127.0.0.1 unless given, PORT 0: any free port, named on\n"
           "                 standard error\n"
           "  --stall-after N  read nothing more after N bytes of a connection, for\n"
           "                 --stall-for MS milliseconds (default " + std::to_string(kDefaultStallMs) + "), as a jammed\n"
           "                 printer does: it reports offline meanwhile\n"
           "  -h, --help     show this text\n"
           "\n"
           "A virtual printer runs until Ctrl-C (or SIGTERM), which ends it cleanly: the\n"
           "slips under way are drawn first.  Inputs above " + std::to_string(kMaxInputBytes) + " bytes are refused.\n"
           "\n"
           "Exit codes: 0 done; 1 wrong command line; 2 input unreadable or too large;\n"
           "3 picture not made or not written; 4 transcript not written; 5 the virtual\n"
           "printer's port, terminal or web page not made.\n";
}

}  // namespace slipview

namespace slipview {

std::string StandardInputNotice(const Options& options, bool standardInputIsTerminal)
{
    // The notice is for someone who started the program with no input and would see it wait
    // silently. An explicit \"-\" sets InputGiven, so it gives no notice; neither does piped
    // input, help or a virtual printer. The empty string means there is nothing to print.
    if (options.InputGiven || !standardInputIsTerminal || options.Help || options.Live())
        return std::string();
    return "slipview: reading the printer's bytes from standard input (end with Ctrl-D); "
           "to read a capture file: slipview FILE (slipview --help)\n";
}

}  // namespace slipview
