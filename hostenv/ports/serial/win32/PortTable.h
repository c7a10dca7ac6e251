// The DLL's table of open ports.  Windows code only.
#pragma once

#include "hostenv/ports/serial/core/HandleTable.h"
#include "hostenv/ports/serial/win32/Lock.h"
#include "hostenv/ports/serial/win32/Port.h"

namespace serialport::win32 {

using PortTable = HandleTable<Port, CriticalSection>;

// The one table of this DLL.  It is never destroyed: at process exit the ports' threads are
// already gone, and destroying ports then would wait for them.
PortTable& Ports();

}  // namespace serialport::win32
