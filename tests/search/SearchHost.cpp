// A host for the library search test: loads the driver from the path it is given, opens the
// printer of device 0 and tells, one line each, where the libraries the driver loaded came
// from (the three it loads by name, then any further names given) and the standard-search
// notices the error library holds.
//   search_host DRIVER_PATH [LIBRARY...]  ->  "open H", "MODREG.DLL <path or none>", ..., "notice TEXT"
#include <windows.h>

#include <cstdio>
#include <string>

#include "abi/sp298.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "platform/LibrarySearch.h"
#include "tests/support/ErrorReportHistory.h"
#include "tests/support/HostModule.h"

namespace {

using testing_support::ResolveExport;

std::string LoadedFrom(const char* name)
{
    HMODULE module = GetModuleHandleA(name);
    return module == nullptr ? "none" : platform::ModuleFileName(module);
}

constexpr std::int32_t kStandardSearchNotice = 54;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    HMODULE driver = LoadLibraryA(argv[1]);
    if (driver == nullptr) {
        std::printf("driver does not load %lu\n", GetLastError());
        return 3;
    }
    const std::int32_t handle = ResolveExport<sp298::InitPrinterFn>(driver, "InitPrinter")(0);
    std::printf("open %d\n", handle);
    for (const char* name : {"MODREG.DLL", "CFGSTORE.DLL", "capture.dll"})
        std::printf("%s %s\n", name, LoadedFrom(name).c_str());
    for (int more = 2; more < argc; ++more)
        std::printf("%s %s\n", argv[more], LoadedFrom(argv[more]).c_str());
    HMODULE errors = GetModuleHandleA("faultlib32.dll");
    const auto count = ResolveExport<faultlib::control::GetReportCountFn>(errors, faultlib::control::kGetReportCount);
    const auto report = ResolveExport<faultlib::control::GetReportFn>(errors, faultlib::control::kGetReport);
    for (const std::string& text : testing_support::ErrorReportTexts(count, report, kStandardSearchNotice))
        std::printf("notice %s\n", text.c_str());
    if (handle > 0)
        ResolveExport<sp298::DoneFn>(driver, "Done")(handle);
    FreeLibrary(driver);
    std::fflush(stdout);
    return 0;
}
