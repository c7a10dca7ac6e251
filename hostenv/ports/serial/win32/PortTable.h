// The DLL's table of open ports.  Windows code only.
#pragma once

#include "hostenv/ports/common/core/HandleTable.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/serial/win32/Port.h"

namespace serialport::win32 {

using PortTable = portdriver::HandleTable<Port, portdriver::win32::CriticalSection>;

// The one table of this DLL: made when the DLL loads, destroyed when the host frees it (every
// port is closed by then: an open port's threads keep the DLL loaded).  At process exit it
// stays: the ports' threads are already gone, and destroying ports then would wait for them.
PortTable& Ports();
bool CreatePorts();
void DestroyPorts();
// At process exit: every open port sends what its queue still holds (Port::SendAtExit).  A
// table whose lock an ended thread held is left alone.
void SendPendingAtExit() noexcept;

}  // namespace serialport::win32
