// Ends the process with ExitProcess while printers are open and another thread holds one
// printer's lock inside a print call.  The driver's unload at process exit must neither crash
// nor hang; the test passes when the process ends with code 0.
#include <windows.h>

#include <cstdio>

#include "abi/sp298.h"
#include "hostenv/common/win32/ExportLookup.h"

namespace {

sp298::PrintingWithResFn gPrint = nullptr;
std::int32_t gHandle = 0;

DWORD WINAPI HoldTheLock(void*)
{
    static const std::uint8_t kHold[] = {'H', 'O', 'L', 'D'};
    gPrint(gHandle, kHold, 4);
    return 0;
}

}  // namespace

int main()
{
    HMODULE driver = LoadLibraryA("sp298probe.dll");
    if (driver == nullptr) {
        std::fprintf(stderr, "sp298probe.dll does not load (%lu)\n", GetLastError());
        return 2;
    }
    auto init = hostenv::win32::ResolveExport<sp298::InitPrinterFn>(driver, "InitPrinter");
    gPrint = hostenv::win32::ResolveExport<sp298::PrintingWithResFn>(driver, "PrintingWithRes");
    if (init == nullptr || gPrint == nullptr)
        return 3;
    gHandle = init(1);
    if (gHandle < 1 || init(2) < 1)
        return 4;
    HANDLE holder = CreateThread(nullptr, 0, HoldTheLock, nullptr, 0, nullptr);
    Sleep(200);
    (void)holder;
    std::printf("exiting with two printers open, one of them locked\n");
    std::fflush(stdout);
    ExitProcess(0);
}
