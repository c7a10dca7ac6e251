// slipctl: a command-line host for the driver.  It loads the driver library the way a
// point-of-sale application does and prints, reads the status, cancels or opens the drawer of
// one device; see CommandLine.h for the command line and ExitCodes.h for the exit codes.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "tools/slipctl/Commands.h"
#include "tools/slipctl/CommandLine.h"

int main(int argc, char** argv)
{
    _setmode(_fileno(stdin), _O_BINARY);
    const slipctl::ParsedCommandLine parsed = slipctl::ParseCommandLine(argc, argv);
    if (!parsed.Run) {
        std::fputs(parsed.Out.c_str(), stdout);
        std::fputs(parsed.Err.c_str(), stderr);
        return parsed.ExitCode;
    }
    return slipctl::RunCommand(parsed.Opts);
}
