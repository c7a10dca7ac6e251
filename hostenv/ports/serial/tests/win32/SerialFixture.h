// A test with SERIAL.DLL loaded and a fresh pseudo-terminal behind the test's COM port.
// Windows tests only.
#pragma once

#include <cstdint>
#include <string>

#include "hostenv/ports/common/tests/win32/PortDriverFixture.h"
#include "hostenv/ports/serial/tests/win32/FarEnd.h"

namespace serialport::testing {

constexpr std::uint32_t kLineSpeed = 115200;

class SerialTest : public PortDriverTest {
protected:
    SerialTest();
    void SetUp() override;

    static FarEnd& Far();
    // The port word of the test's COM port (its index in the low byte).
    std::uint32_t PortInfo();
    std::string PortName();

    // Opens the test's port; the handle is closed after the test unless the test closed it.
    std::int32_t Open(bool twoWay = false, std::uint32_t lineSpeed = kLineSpeed);
};

}  // namespace serialport::testing
