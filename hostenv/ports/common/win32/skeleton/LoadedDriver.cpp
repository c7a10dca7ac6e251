// The DLL's table of ports and its driver.  Windows code only.
#include <new>

#include "hostenv/ports/common/win32/PortDriver.h"

namespace portdriver::win32 {
namespace {

// Keeps the DLL's port table and driver together in one heap object behind gLoaded, which is null
// before CreateLoadedDriver and after DestroyLoadedDriver. Ports and Driver dereference it
// unchecked, so they need a successful create first.
struct LoadedDriver {
    PortTable Ports;
    PortDriver* Driver = nullptr;
};

LoadedDriver* gLoaded = nullptr;

}  // namespace

PortTable& Ports() { return gLoaded->Ports; }

PortDriver& Driver() { return *gLoaded->Driver; }

bool CreateLoadedDriver() noexcept
{
    if (gLoaded != nullptr)
        return true;
    gLoaded = new (std::nothrow) LoadedDriver();
    if (gLoaded == nullptr)
        return false;
    // gLoaded is set before this call, so Ports() already works while the driver is being made;
    // Driver() does not.
    gLoaded->Driver = NewPortDriver();
    if (gLoaded->Driver != nullptr)
        return true;
    DestroyLoadedDriver();
    return false;
}

void DestroyLoadedDriver() noexcept
{
    // The driver goes first, while gLoaded still points at the table.
    if (gLoaded != nullptr)
        delete gLoaded->Driver;
    delete gLoaded;
    gLoaded = nullptr;
}

void SendPendingAtExit() noexcept
{
    if (gLoaded != nullptr)
        gLoaded->Ports.VisitOpenIfFree([](DriverPort& port) { port.SendAtExit(); });
}

}  // namespace portdriver::win32
