// What NETPORT.DLL keeps while it is loaded: the table of open ports and netport.ini as last
// read.  Windows code only.
#pragma once

#include <cstdint>

#include "hostenv/ports/common/core/HandleTable.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/net/core/PortFileStore.h"
#include "hostenv/ports/net/win32/Port.h"

namespace netport::win32 {

using PortTable = portdriver::HandleTable<Port, portdriver::win32::CriticalSection>;

// The one table of this DLL: made when the DLL loads, destroyed when the host frees it (every
// port is closed by then: an open port's threads keep the DLL loaded).  At process exit it
// stays: the ports' threads are already gone, and destroying ports then would wait for them.
PortTable& Ports();
bool CreateDriver();
void DestroyDriver();
// At process exit: every open port hands what its queue still holds to its connection
// (Port::SendAtExit).  A table whose lock an ended thread held is left alone.
void SendPendingAtExit() noexcept;

// The entry of a port index in netport.ini (NETPORT_FILE, or beside the host executable), read
// again when the file changed, with the reports the look-up brings.
PortLookup LookUpPort(std::uint8_t index);

}  // namespace netport::win32
