// driverinfo: loads a driver library exactly as a host does and shows what it offers: its
// version resource, its exports with their ordinals, and what InitPrinter answers.
// Usage: driverinfo [DLL] [DEVICE_NUMBER]   (defaults: sp298.dll, 0)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "abi/sp298.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "platform/LibrarySearch.h"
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
        std::fprintf(stderr, "driverinfo: %s does not load (system error %lu)\n", file, GetLastError());
        return 2;
    }
    bool complete = false;
    std::fputs(slipctl::DescribeLibrary(driver, &complete).c_str(), stdout);

    auto init = hostenv::win32::ResolveExport<sp298::InitPrinterFn>(driver, "InitPrinter");
    auto done = hostenv::win32::ResolveExport<sp298::DoneFn>(driver, "Done");
    if (init != nullptr && done != nullptr) {
        const std::int32_t handle = init(device);
        if (handle > 0) {
            std::printf("InitPrinter(%d) opened printer handle %d\n", device, handle);
            done(handle);
        } else {
            std::printf("InitPrinter(%d) answered %d: the printer could not be opened\n", device, handle);
        }
    }
    FreeLibrary(driver);
    return complete ? 0 : 1;
}
