// The DLL's table of open ports.  Windows code only.
#include "hostenv/ports/serial/win32/PortTable.h"

#include <new>

namespace serialport::win32 {
namespace {
PortTable* gTable = nullptr;
}  // namespace

PortTable& Ports() { return *gTable; }

bool CreatePorts()
{
    if (gTable == nullptr)
        gTable = new (std::nothrow) PortTable();
    return gTable != nullptr;
}

void DestroyPorts()
{
    delete gTable;
    gTable = nullptr;
}

void SendPendingAtExit() noexcept
{
    if (gTable != nullptr)
        gTable->VisitOpenIfFree([](Port& port) { port.SendAtExit(); });
}

}  // namespace serialport::win32
