// Making the TCP connection to a printer within the connect time-out.  Windows code only.
#pragma once

#include <winsock2.h>

#include <string>

#include "hostenv/ports/net/core/Address.h"
#include "hostenv/ports/net/core/Results.h"
#include "hostenv/ports/net/win32/Winsock.h"

namespace netport::win32 {

struct ConnectOutcome {
    ScopedSocket Socket;  // connected, non-blocking, Nagle off
    std::string Peer;     // the address reached, "192.168.1.50:9100"
    ConnectFailure Failure = ConnectFailure::None;
    DWORD Error = 0;      // the system's error of the failure
};

// Resolves the target and tries its addresses in turn until one connects, all failed or
// timeoutMs have passed since the call (then TimedOut, or NotResolved when the name lookup
// took the time).  The failure answered is the last address's.  Winsock must be started.
ConnectOutcome Connect(const Address& target, DWORD timeoutMs);

// Bounds how long a printer that went silent (switched off, cable pulled: no reset comes) goes
// unnoticed, as far as the system lets a socket say: keep-alive probes of an idle connection
// that give up within writeTimeoutMs (idle, then 10 probes a second apart; at least 11 s), and
// where the system has it (Windows since Vista) a retransmission time-out of as long for data
// that was sent and is not acknowledged.  Each is a wish; the system's error then breaks the
// connection (WSAETIMEDOUT), which the reader notices.
void BoundSilence(SOCKET socket, DWORD writeTimeoutMs) noexcept;

}  // namespace netport::win32
