// driverinfo: loads a driver library exactly as a host does and shows what it offers: its
// version resource, its exports with their ordinals, and what InitPrinter answers.
// Usage: driverinfo [DLL] [DEVICE_NUMBER]   (defaults: sp298.dll, 0)
// Exits 0 when the library offers everything, 1 when not, 2 when it does not load, 3 when the
// output could not be written.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "abi/sp298.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "platform/LibrarySearch.h"
#include "tools/slipctl/ConsoleOutput.h"
#include "tools/slipctl/VersionInfo.h"

int main(int argc, char** argv)
{
    // A relative folder on the command line is the current one, as in any shell.
    const std::string typed = platform::TypedLibraryName(argc > 1 ? argv[1] : "sp298.dll");
    const char* file = typed.c_str();
    const int device = argc > 2 ? std::atoi(argv[2]) : 0;
    // Found as a host finds it: beside this program, or where the name says.
    HMODULE driver = static_cast<HMODULE>(platform::LoadLibraryByRule(file, nullptr).Module);
    if (driver == nullptr) {
        slipctl::Print(slipctl::Stream::Err, "driverinfo: %s does not load (system error %lu)\n", file, GetLastError());
        return 2;
    }
    bool complete = false;
    slipctl::Write(slipctl::Stream::Out, slipctl::DescribeLibrary(driver, &complete));

    auto init = hostenv::win32::ResolveExport<sp298::InitPrinterFn>(driver, "InitPrinter");
    auto done = hostenv::win32::ResolveExport<sp298::DoneFn>(driver, "Done");
    if (init != nullptr && done != nullptr) {
        const std::int32_t handle = init(device);
        if (handle > 0) {
            slipctl::Print(slipctl::Stream::Out, "InitPrinter(%d) opened printer handle %d\n", device, handle);
            done(handle);
        } else {
            slipctl::Print(slipctl::Stream::Out, "InitPrinter(%d) answered %d: the printer could not be opened\n", device, handle);
        }
    }
    FreeLibrary(driver);
    if (!slipctl::OutputArrived("driverinfo"))
        return 3;
    return complete ? 0 : 1;
}
