// The printer of NETPORT.DLL's tests: farend.py, steered over a loopback socket.  Windows
// tests only.
#pragma once

#include <cstdint>
#include <string>

#include "hostenv/ports/common/tests/win32/FarEndClient.h"

namespace netport::testing {

// The tests of NETPORT.DLL stand on the shared port-driver test support throughout.
using namespace portdriver::testing;

class FarEnd : public FarEndClient {
public:
    // Connects to the far end named by NETPORT_FAREND_PORT; Available() says whether it worked.
    FarEnd();

    // A fresh listener on 127.0.0.1 (receive buffer of receiveBuffer bytes, 0: the system's);
    // its port, 0 on failure.
    int Listen(int receiveBuffer = 0);
    // A listener that never answers a connect (its queue is full).
    int ListenFull();
    // A port where nothing listens.
    int ClosedPort();
    bool Unlisten();
    bool Relisten();
    // Takes the next connection within ms.
    bool Accept(int ms);
    // Closes the connection, in order (Close) or with a reset that drops what it did not read.
    bool Close();
    bool Abort();
    // Reads everything from now on as fast as it comes; Sunk waits until nothing came for
    // quietMs and answers the count and the far end's clock (ns) at the first and last byte.
    bool Sink();
    bool Sunk(int quietMs, std::uint64_t& count, std::uint64_t& firstNs, std::uint64_t& lastNs);
    // As Sink and Sunk, for every connection the listener takes from now on.
    bool SinkAll();
    bool SunkAll(int quietMs, std::uint64_t& count, std::uint64_t& firstNs, std::uint64_t& lastNs);
    // A command that does nothing, for the round trip to the far end.
    bool Ping();

private:
    int PortOf(const std::string& reply) const;
};

}  // namespace netport::testing
