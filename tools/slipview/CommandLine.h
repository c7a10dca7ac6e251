// The command line of slipview and its exit codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/slipview/Paper.h"
#include "tools/slipview/StatusAnswers.h"

namespace slipview {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,       // wrong command line
    kExitInput = 2,       // the input cannot be read or is too large
    kExitPicture = 3,     // the picture cannot be made (font missing) or written
    kExitOutput = 4,      // the transcript cannot be written
    kExitListen = 5,      // the virtual printer's port or terminal, or the web page's port, cannot be made
};

// How long a stalled virtual printer reads nothing, unless --stall-for says.
constexpr unsigned kDefaultStallMs = 10000;
constexpr unsigned kMaxStallMs = 3600000;
// --columns N: at most this many characters to a line.
constexpr unsigned kMinColumns = 8;
constexpr unsigned kMaxColumns = 160;

// A connection that sends nothing for this long is closed, unless --idle-timeout says.
constexpr unsigned kDefaultIdleTimeoutS = 90;
constexpr unsigned kMaxIdleTimeoutS = 86400;
// How many connections --listen serves at once, unless --max-connections says.
constexpr unsigned kDefaultMaxConnections = 16;
constexpr unsigned kMaxMaxConnections = 256;

// Where --listen takes connections: HOST (a name or an address, an IPv6 address in brackets on
// the command line) and PORT (0: any free port, named when listening begins).
struct ListenAddress {
    std::string Host = "127.0.0.1";
    std::uint16_t Port = 0;
};

struct Options {
    bool Help = false;
    bool Transcript = false;   // also true when no --png is given
    std::string PngPath;       // empty: no picture
    std::string Input = "-";
    bool InputGiven = false;   // a file (or "-") was named
    std::string OutDir;        // --out: one picture per slip into this folder
    bool Listen = false;       // --listen [HOST:]PORT
    ListenAddress ListenAt;
    std::string PtyLink;       // --pty LINK: a pseudo-terminal linked there
    bool Stall = false;        // --stall-after N
    std::size_t StallAfter = 0;
    unsigned StallMs = kDefaultStallMs;
    Paper OnPaper = SlipPaper(); // --paper, --columns: what the pictures are drawn on
    PrinterState State = PrinterState::Ready;   // --state: what status requests are answered
    std::string StateFile;                      // --state-file: the state, changeable while running
    unsigned IdleTimeoutS = kDefaultIdleTimeoutS;   // --idle-timeout, 0: none
    unsigned MaxConnections = kDefaultMaxConnections;
    bool Web = false;                           // --web [HOST:]PORT: the live page
    ListenAddress WebAt;

    bool Live() const { return Listen || !PtyLink.empty(); }
};

// Reads "[HOST:]PORT": "9100", "0.0.0.0:9100", "localhost:9100", "[::1]:9100".  False with
// error set otherwise.
bool ParseListenAddress(const std::string& text, ListenAddress& address, std::string& error);
// The same for the address of another option (its name in the messages).
bool ParseListenAddress(const std::string& option, const std::string& text, ListenAddress& address,
                        std::string& error);

// Reads args (without the program name).  False with error set on a wrong command line.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error);

// The help text.
std::string UsageText();

// What slipview says before it reads standard input: "" unless no input was named and
// standard input is a terminal, where slipview would otherwise wait without a word.
std::string StandardInputNotice(const Options& options, bool standardInputIsTerminal);

}  // namespace slipview
