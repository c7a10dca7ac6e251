// The assembly of sp298.dll: the driver with the SP-298 model as the class of every printer
// that InitPrinter opens.
#include "driver/DllEntry.h"
#include "model/EpsonPrinter.h"

// DllMain (SP298.@): the driver's start-up and shut-down, with the SP-298.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return driver::DriverDllMain(reason, reserved, model::EpsonPrinterClass());
}
