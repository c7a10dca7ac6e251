// SERIAL.DLL stays loaded while a port is open, even when its host lets it go, and goes once
// the port is closed (by a host that loaded it again to close it).  Windows tests only.
#include <gtest/gtest.h>

#include "hostenv/ports/serial/tests/win32/SerialFixture.h"

namespace serialport::testing {
namespace {

using UnloadTest = SerialTest;

TEST_F(UnloadTest, OpenPortKeepsTheLibraryLoadedUntilClosed)
{
    ExpectOpenPortKeepsTheLibraryLoaded("serial_unload_copy.dll", [&](const PortDriverApi& copy) {
        return copy.InitTwoWay(PortInfo(), kLineSpeed);
    });
}

}  // namespace
}  // namespace serialport::testing
