// The DLL's table of open ports.  Windows code only.
#include "hostenv/ports/serial/win32/PortTable.h"

namespace serialport::win32 {

PortTable& Ports()
{
    static PortTable* const table = new PortTable();
    return *table;
}

}  // namespace serialport::win32
