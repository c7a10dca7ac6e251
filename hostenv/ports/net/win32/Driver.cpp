// NETPORT.DLL's table of ports and its netport.ini.  Windows code only.
#include "hostenv/ports/net/win32/Driver.h"

#include <new>

#include "hostenv/ports/net/win32/PortFileAccess.h"

namespace netport::win32 {

namespace {

struct Driver {
    PortTable Ports;
    portdriver::win32::CriticalSection FileLock;  // guards File
    PortFileStore File;
};

Driver* gDriver = nullptr;

}  // namespace

PortTable& Ports() { return gDriver->Ports; }

bool CreateDriver()
{
    if (gDriver == nullptr)
        gDriver = new (std::nothrow) Driver();
    return gDriver != nullptr;
}

void DestroyDriver()
{
    delete gDriver;
    gDriver = nullptr;
}

void SendPendingAtExit() noexcept
{
    if (gDriver != nullptr)
        gDriver->Ports.VisitOpenIfFree([](Port& port) { port.SendAtExit(); });
}

PortLookup LookUpPort(std::uint8_t index)
{
    Win32PortFiles files;
    const std::string path = CurrentPortFilePath();
    portdriver::win32::HeldSection hold(gDriver->FileLock);
    return gDriver->File.Find(path, index, files);
}

}  // namespace netport::win32
