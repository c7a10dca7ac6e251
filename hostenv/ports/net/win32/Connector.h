// Making the TCP connection to a printer within the connect time-out.  Windows code only.
#pragma once

#include <winsock2.h>

#include <string>

#include "hostenv/ports/net/core/Address.h"
#include "hostenv/ports/net/core/Results.h"
#include "hostenv/ports/net/win32/Winsock.h"

namespace netport::win32 {

struct ConnectOutcome {
    ScopedSocket Socket;  // connected, non-blocking, keep-alive on, Nagle off
    std::string Peer;     // the address reached, "192.168.1.50:9100"
    ConnectFailure Failure = ConnectFailure::None;
    DWORD Error = 0;      // the system's error of the failure
};

// Resolves the target and tries its addresses in turn until one connects, all failed or
// timeoutMs have passed since the call (then TimedOut, or NotResolved when the name lookup
// took the time).  The failure answered is the last address's.  Winsock must be started.
ConnectOutcome Connect(const Address& target, DWORD timeoutMs);

}  // namespace netport::win32
