// sample_receipt: a small host that prints a sample receipt through a printer driver, the way a
// point-of-sale application does: it loads the driver library by name, opens the printer of a
// device number, prints one buffer, pulses the drawer, reads the status and closes the printer.
// With the device number bound to the capture port, the bytes end up in the capture files.
//
//   sample_receipt [DRIVER [DEVICE]]     (defaults: sp298.dll 0)
//
// Exit codes: 0 printed, 1 wrong command line, 2 the driver does not load or lacks an export,
// 3 the printer does not open, 4 the print buffer was not printed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "abi/sp298.h"
#include "hostenv/common/win32/ExportLookup.h"

namespace {

// The print buffer: text in code page 1251 with the driver's commands, ESC and a code:
// '1' start (character set 0 and the header), '5'/'4' double/normal width, '3'/'2'
// double/normal height, 'P' n line feeds (its argument runs to the next ESC, which closes it
// together with the byte after it: ESC 0), '7' end of document.
const char kReceipt[] =
    "\x1b" "1"
    "\x1b" "5" "\xd7\xc5\xca 0001" "\r\n"              // ЧЕК 0001
    "\x1b" "4"
    "\xd5\xeb\xe5\xe1 .................. 42.00" "\r\n"  // Хлеб
    "\xcc\xee\xeb\xee\xea\xee ................ 57.35" "\r\n"  // Молоко
    "\x1b" "P1" "\x1b" "\x00"
    "\x1b" "3" "\xc8\xd2\xce\xc3\xce 99.35" "\r\n"      // ИТОГО
    "\x1b" "2"
    "\x1b" "7";

template <class Fn>
bool Resolve(HMODULE module, const char* name, Fn& fn)
{
    fn = hostenv::win32::ResolveExport<Fn>(module, name);
    if (fn == nullptr)
        std::fprintf(stderr, "sample_receipt: the driver has no export %s\n", name);
    return fn != nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 3 || (argc > 1 && std::strcmp(argv[1], "--help") == 0)) {
        std::fprintf(stderr, "usage: sample_receipt [DRIVER [DEVICE]]   (defaults: sp298.dll 0)\n");
        return 1;
    }
    const char* driverName = argc > 1 ? argv[1] : "sp298.dll";
    const std::int32_t device = argc > 2 ? std::atoi(argv[2]) : 0;

    HMODULE driver = LoadLibraryA(driverName);
    if (driver == nullptr) {
        std::fprintf(stderr, "sample_receipt: %s does not load (error %lu)\n", driverName, GetLastError());
        return 2;
    }
    sp298::InitPrinterFn initPrinter = nullptr;
    sp298::PrintingWithResFn printingWithRes = nullptr;
    sp298::OpenDrawerFn openDrawer = nullptr;
    sp298::GetStatusFn getStatus = nullptr;
    sp298::DoneFn done = nullptr;
    if (!Resolve(driver, "InitPrinter", initPrinter) || !Resolve(driver, "PrintingWithRes", printingWithRes) ||
        !Resolve(driver, "OpenDrawer", openDrawer) || !Resolve(driver, "GetStatus", getStatus) ||
        !Resolve(driver, "Done", done))
        return 2;

    const std::int32_t handle = initPrinter(device);
    std::printf("InitPrinter(%d) = %d\n", device, handle);
    if (handle < 0) {
        std::fprintf(stderr, "sample_receipt: the printer of device %d does not open; is a port bound to it?\n", device);
        FreeLibrary(driver);
        return 3;
    }
    const auto length = static_cast<std::int32_t>(sizeof kReceipt - 1);
    const Bool8 printed = printingWithRes(handle, reinterpret_cast<const std::uint8_t*>(kReceipt), length);
    std::printf("PrintingWithRes(%d, receipt, %d) = %d\n", handle, length, printed);
    openDrawer(handle);
    std::printf("OpenDrawer(%d)\n", handle);
    StatusRecord status{};
    status.Size = sizeof status;
    getStatus(handle, &status);
    std::printf("GetStatus(%d): NotReady %d, BufNotEmpty %d, OutStopped %d, ModelFlag %d\n", handle, status.NotReady,
                status.BufNotEmpty, status.OutStopped, status.ModelFlag);
    done(handle);
    std::printf("Done(%d)\n", handle);
    FreeLibrary(driver);
    return printed != 0 ? 0 : 4;
}
