// A test with SERIAL.DLL and a fresh far end.  Windows tests only.
#include "hostenv/ports/serial/tests/win32/SerialFixture.h"

namespace serialport::testing {

namespace {

const LoadedPortDriver& SerialDll()
{
    static const LoadedPortDriver dll("SERIAL.DLL", "serial-tests-no-such-settings.ini");
    return dll;
}

}  // namespace

// Far() is static and so can be called here, before the base class is constructed.
SerialTest::SerialTest() : PortDriverTest(SerialDll(), Far()) {}

void SerialTest::SetUp()
{
    PortDriverTest::SetUp();
    // A fatal failure in the base's SetUp only returns from that function, so this one has to ask
    // before it goes on to use the far end.
    if (!Started())
        return;
    ASSERT_TRUE(Far().Reset());
}

FarEnd& SerialTest::Far()
{
    static FarEnd farEnd;
    return farEnd;
}

std::uint32_t SerialTest::PortInfo()
{
    // COM numbers start at 1 and the port word at 0: COM5 gives 4.
    return static_cast<std::uint32_t>(Far().ComNumber() - 1);
}

std::string SerialTest::PortName()
{
    return "COM" + std::to_string(Far().ComNumber());
}

std::int32_t SerialTest::Open(bool twoWay, std::uint32_t lineSpeed)
{
    return Opened(twoWay ? Api().InitTwoWay(PortInfo(), lineSpeed) : Api().InitPrinter(PortInfo(), lineSpeed));
}

}  // namespace serialport::testing
