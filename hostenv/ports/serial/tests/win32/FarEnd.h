// The far end of the test's COM port: farend.py, reached over a loopback socket, which owns the
// other end of the pseudo-terminal behind the COM name.  Windows tests only.
#pragma once

#include <string>

#include "hostenv/ports/common/tests/win32/FarEndClient.h"

namespace serialport::testing {

// The tests of SERIAL.DLL stand on the shared port-driver test support throughout.
using namespace portdriver::testing;

class FarEnd : public FarEndClient {
public:
    // Connects to the far end named by SERIAL_FAREND_PORT; Available() says whether it worked.
    FarEnd();

    // The COM number the far end stands behind (SERIAL_FAREND_COM), 0 when unknown.
    int ComNumber() const noexcept { return com_; }

    // A fresh pseudo-terminal behind the COM name.
    bool Reset();
    // Closes the far end for good (until Reset).
    bool HangUp();

private:
    int com_ = 0;
};

}  // namespace serialport::testing
