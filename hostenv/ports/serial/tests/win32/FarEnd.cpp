// The far end of the test's COM port.  Windows tests only.
#include "hostenv/ports/serial/tests/win32/FarEnd.h"

#include <cstdlib>

namespace serialport::testing {

FarEnd::FarEnd()
{
    const std::string port = Environment("SERIAL_FAREND_PORT");
    com_ = std::atoi(Environment("SERIAL_FAREND_COM").c_str());
    if (port.empty() || com_ <= 0) {
        SetProblem("SERIAL_FAREND_PORT / SERIAL_FAREND_COM not set: run the tests through farend.py");
        return;
    }
    Connect(port);
}

bool FarEnd::Reset()
{
    return Command("RESET") == "OK";
}

bool FarEnd::HangUp()
{
    return Command("HANGUP") == "OK";
}

}  // namespace serialport::testing
