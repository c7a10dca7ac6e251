// The socket addresses of a printer's host: an IP address at once, a name through the system's
// resolver, waited for no longer than the connect time-out.  Windows code only.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <vector>

#include "hostenv/ports/net/core/Address.h"
#include "hostenv/ports/net/core/Results.h"

namespace netport::win32 {

struct SocketAddress {
    sockaddr_storage Storage;
    int Length = 0;
    int Family = 0;
};

struct Resolution {
    std::vector<SocketAddress> Addresses;  // in the resolver's order
    ConnectFailure Failure = ConnectFailure::None;
    DWORD Error = 0;  // NotResolved: the resolver's error, or WSAETIMEDOUT when it took too long
};

// A name is looked up on a thread of its own, so that a resolver that hangs (a name server
// that does not answer) costs the open no more than timeoutMs; the thread finishes on its own
// later, keeping the DLL loaded until then.  At most kMaxNameLookups such threads are under way
// at a time: beyond them the open answers at once, ConnectFailure::ResolverBusy.
Resolution Resolve(const Address& target, DWORD timeoutMs);

}  // namespace netport::win32
