// slipctl: a command-line host for the driver.  It loads the driver library the way a
// point-of-sale application does and prints, reads the status, cancels or opens the drawer of
// one device, and checks parameter files; see CommandLine.h for the command line and
// ExitCodes.h for the exit codes.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>
#include <new>

#include "platform/LibrarySearch.h"
#include "tools/slipctl/CommandLine.h"
#include "tools/slipctl/Commands.h"
#include "tools/slipctl/ExitCodes.h"

int main(int argc, char** argv)
{
    try {
        _setmode(_fileno(stdin), _O_BINARY);
        const slipctl::ParsedCommandLine parsed = slipctl::ParseCommandLine(argc, argv);
        if (!parsed.Run) {
            std::fputs(parsed.Out.c_str(), stdout);
            std::fputs(parsed.Err.c_str(), stderr);
            return parsed.ExitCode;
        }
        // --driver names a file as the shell sees it: a relative folder is the current one.
        slipctl::Options options = parsed.Opts;
        options.Driver = platform::TypedLibraryName(options.Driver);
        return slipctl::RunCommand(options);
    } catch (const std::bad_alloc&) {
        std::fputs("slipctl: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slipctl: %s\n", e.what());
    } catch (...) {
        std::fputs("slipctl: an unexpected error\n", stderr);
    }
    return slipctl::kExitInternal;
}
