// The seven exports of the driver.  Each runs its entry point behind the exception boundary, so
// a raised report reaches the host as the driver's structured exception, never as a C++
// exception unwinding into foreign frames.
#include "abi/Stdcall.h"
#include "abi/sp298.h"
#include "diagnostics/ExceptionBoundary.h"
#include "driver/EntryPoints.h"

using diagnostics::AtBoundary;

extern "C" {

// Opens the printer of a device number (low 8 bits); its handle, or -1.
std::int32_t SP_STDCALL InitPrinter(std::int32_t deviceNumber)
{
    return AtBoundary([&] { return driver::InitPrinter(deviceNumber); });
}

// Closes a printer; an invalid handle is ignored.
void SP_STDCALL Done(std::int32_t handle)
{
    AtBoundary([&] { driver::Done(handle); });
}

// Fills the host's status record.
void SP_STDCALL GetStatus(std::int32_t handle, StatusRecord* record)
{
    AtBoundary([&] { driver::GetStatus(handle, record); });
}

// Cancels pending output without waiting for the printer's lock.
void SP_STDCALL CancelPrint(std::int32_t handle)
{
    AtBoundary([&] { driver::CancelPrint(handle); });
}

// Prints a buffer; true when it was printed, or when it is empty.
Bool8 SP_STDCALL PrintingWithRes(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    return AtBoundary([&] { return ToBool8(driver::PrintingWithRes(handle, data, length)); });
}

// The same as PrintingWithRes.
Bool8 SP_STDCALL Printing(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    return AtBoundary([&] { return ToBool8(driver::Printing(handle, data, length)); });
}

// Pulses the cash drawer.
void SP_STDCALL OpenDrawer(std::int32_t handle)
{
    AtBoundary([&] { driver::OpenDrawer(handle); });
}

}  // extern "C"
