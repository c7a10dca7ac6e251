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
// that give up within writeTimeoutMs (the first after writeTimeoutMs less 10 s, at least 1 s,
// then one a second; the system gives up after 10 unanswered, Linux after 9), and where the
// system has it (TCP_MAXRT, Windows since Vista) a retransmission limit of as long for data
// that was sent and is not acknowledged.  Each is a wish; the system then breaks the
// connection, which the reader notices.
void BoundSilence(SOCKET socket, DWORD writeTimeoutMs) noexcept;

}  // namespace netport::win32
