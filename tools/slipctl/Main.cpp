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
#include "tools/slipctl/ConsoleOutput.h"
#include "tools/slipctl/CommandLine.h"
#include "tools/slipctl/Commands.h"
#include "tools/slipctl/ExitCodes.h"

int main(int argc, char** argv)
{
    try {
        _setmode(_fileno(stdin), _O_BINARY);
        const slipctl::ParsedCommandLine parsed = slipctl::ParseCommandLine(argc, argv);
        if (!parsed.Run) {
            slipctl::Write(slipctl::Stream::Out, parsed.Out);
            slipctl::Write(slipctl::Stream::Err, parsed.Err);
            return slipctl::OutputArrived("slipctl") ? parsed.ExitCode : slipctl::kExitInternal;
        }
        // --driver names a file as the shell sees it: a relative folder is the current one.
        slipctl::Options options = parsed.Opts;
        options.Driver = platform::TypedLibraryName(options.Driver);
        const int exitCode = slipctl::RunCommand(options);
        // An answer printed into nowhere is no answer: the exit says so, whatever was done.
        return slipctl::OutputArrived("slipctl") ? exitCode : slipctl::kExitInternal;
    } catch (const std::bad_alloc&) {
        slipctl::Write(slipctl::Stream::Err, "slipctl: out of memory\n");
    } catch (const std::exception& e) {
        slipctl::Print(slipctl::Stream::Err, "slipctl: %s\n", e.what());
    } catch (...) {
        slipctl::Write(slipctl::Stream::Err, "slipctl: an unexpected error\n");
    }
    return slipctl::kExitInternal;
}
