// Connecting to a printer.  Windows code only.
#include "hostenv/ports/net/win32/Connector.h"

#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

#include "hostenv/ports/net/core/SocketAddressText.h"
#include "hostenv/ports/net/core/WriteTiming.h"
#include "hostenv/ports/net/win32/Resolver.h"

// The bench builds a copy with the send buffer of before (netportwidebuf.dll).
#ifndef NETPORT_NETWORK_SEND_BUFFER
#define NETPORT_NETWORK_SEND_BUFFER kSocketSendBuffer
#endif

namespace netport::win32 {

namespace {

// Keep-alive probes of an idle connection come this far apart.  Whole seconds: Wine hands the
// times to Linux, which counts keep-alive in seconds.
constexpr ULONG kKeepAliveIntervalMs = 1000;
// Unanswered probes after which the system drops the connection: Windows since Vista and
// Linux (9) send at most this many, Windows XP 5.
constexpr ULONG kKeepAliveProbes = 10;
// Floor of the idle time before the first probe, for write time-outs too short to hold all the
// probes. One whole second, as the times are counted in seconds on Linux.
constexpr ULONG kKeepAliveIdleMinMs = 1000;
// Windows' TCP_MAXRT (ws2ipdef.h, Windows Vista and later; XP and Wine 8 refuse it): seconds
// that unacknowledged data is retransmitted before the connection is dropped.
constexpr int kTcpMaxRetransmitTime = 5;

// Tells an address on this machine from one on the network, which decides the send buffer in
// SetOptions. The length is checked before the cast, so a short or foreign address is answered
// false.
bool IsLoopback(const SocketAddress& address)
{
    if (address.Family == AF_INET && address.Length >= static_cast<int>(sizeof(sockaddr_in))) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address.Storage);
        return reinterpret_cast<const std::uint8_t*>(&in->sin_addr)[0] == 127;
    }
    if (address.Family == AF_INET6 && address.Length >= static_cast<int>(sizeof(sockaddr_in6))) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(
            &reinterpret_cast<const sockaddr_in6*>(&address.Storage)->sin6_addr);
        static const std::uint8_t kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::memcmp(bytes, kLoopback6, sizeof(kLoopback6)) == 0;
    }
    return false;
}

// Nagle off (a slip's last bytes go at once), a send buffer of a known size (OutputBufferCount
// counts the rest).  Each is a wish: a system that refuses one still connects.
void SetOptions(SOCKET socket, const SocketAddress& address)
{
    const BOOL on = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
    const int sendBuffer = IsLoopback(address) ? kLoopbackSocketSendBuffer : NETPORT_NETWORK_SEND_BUFFER;
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer), sizeof(sendBuffer));
}

// The address as text for ConnectOutcome::Peer, empty for another family or a length too short for
// its structure. The port is put together from its two bytes in network order, whatever the
// machine's own order: 0x23 and 0x8C give 35 * 256 + 140 = 9100.
std::string PeerText(const SocketAddress& address)
{
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&address.Storage);
    if (address.Family == AF_INET && address.Length >= static_cast<int>(sizeof(sockaddr_in))) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address.Storage);
        const auto* port = reinterpret_cast<const std::uint8_t*>(&in->sin_port);
        return FormatEndpoint(raw + offsetof(sockaddr_in, sin_addr), 4,
                              static_cast<std::uint16_t>((port[0] << 8) | port[1]));
    }
    if (address.Family == AF_INET6 && address.Length >= static_cast<int>(sizeof(sockaddr_in6))) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address.Storage);
        const auto* port = reinterpret_cast<const std::uint8_t*>(&in6->sin6_port);
        return FormatEndpoint(raw + offsetof(sockaddr_in6, sin6_addr), 16,
                              static_cast<std::uint16_t>((port[0] << 8) | port[1]));
    }
    return std::string();
}

// Records a failure; a later call overwrites it, so the last one is what the caller sees. An error
// that classifies as None becomes Unreachable, since None in the outcome means connected.
void Failed(ConnectOutcome& outcome, DWORD error)
{
    outcome.Failure = ClassifyConnectError(error);
    if (outcome.Failure == ConnectFailure::None)
        outcome.Failure = ConnectFailure::Unreachable;
    outcome.Error = error;
}

// Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
DWORD Since(DWORD start) { return GetTickCount() - start; }

}  // namespace

void BoundSilence(SOCKET socket, DWORD writeTimeoutMs) noexcept
{
    const BOOL on = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof(on));
    const ULONG probesMs = kKeepAliveProbes * kKeepAliveIntervalMs;
    tcp_keepalive keepAlive{};
    keepAlive.onoff = 1;
    // With 30000 ms the first probe comes after 20000 ms, and ten probes a second apart fill the
    // rest. At 11000 ms or less the floor applies; comparing before subtracting keeps the unsigned
    // difference from wrapping.
    keepAlive.keepalivetime = writeTimeoutMs > probesMs + kKeepAliveIdleMinMs ? writeTimeoutMs - probesMs
                                                                              : kKeepAliveIdleMinMs;
    keepAlive.keepaliveinterval = kKeepAliveIntervalMs;
    DWORD returned = 0;
    WSAIoctl(socket, SIO_KEEPALIVE_VALS, &keepAlive, sizeof(keepAlive), nullptr, 0, &returned, nullptr, nullptr);
    // Whole seconds, rounded down and at least 1: 2500 ms gives 2, 400 ms gives 1.
    const int maxRetransmitSeconds = static_cast<int>(std::max<DWORD>(writeTimeoutMs / 1000, 1));
    setsockopt(socket, IPPROTO_TCP, kTcpMaxRetransmitTime, reinterpret_cast<const char*>(&maxRetransmitSeconds),
               sizeof(maxRetransmitSeconds));
}

// One time budget, counted from start, covers the name look-up and every address together; a slow
// first address leaves less for the next.
ConnectOutcome Connect(const Address& target, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    ConnectOutcome outcome;
    const Resolution resolution = Resolve(target, timeoutMs);
    if (resolution.Failure != ConnectFailure::None) {
        outcome.Failure = resolution.Failure;
        outcome.Error = resolution.Error;
        return outcome;
    }
    // Stands when the look-up succeeds with an empty list: the loop then never runs, and the
    // outcome must not read as connected.
    Failed(outcome, WSAEHOSTUNREACH);
    for (const SocketAddress& address : resolution.Addresses) {
        if (Since(start) >= timeoutMs) {
            Failed(outcome, WSAETIMEDOUT);
            break;
        }
        ScopedSocket socket(::socket(address.Family, SOCK_STREAM, IPPROTO_TCP));
        if (!socket) {
            Failed(outcome, static_cast<DWORD>(WSAGetLastError()));
            continue;
        }
        // Must come before connect, which would otherwise block past the time-out. The socket
        // stays non-blocking afterwards, and ConnectionOutput::Send relies on that to get
        // WSAEWOULDBLOCK when the connection is full.
        u_long nonBlocking = 1;
        if (ioctlsocket(socket.Get(), FIONBIO, &nonBlocking) != 0) {
            Failed(outcome, static_cast<DWORD>(WSAGetLastError()));
            continue;
        }
        SetOptions(socket.Get(), address);
        if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address.Storage), address.Length) != 0) {
            const int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) {
                Failed(outcome, static_cast<DWORD>(error));
                continue;
            }
            // Writable: connected; in the exception set: refused or unreachable (SO_ERROR says).
            const DWORD left = timeoutMs - std::min(Since(start), timeoutMs);
            fd_set writable;
            fd_set failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(socket.Get(), &writable);
            FD_SET(socket.Get(), &failed);
            timeval wait;
            // The time left, split for select: 2500 ms gives 2 s and 500000 microseconds. With
            // nothing left it only looks and returns at once.
            wait.tv_sec = static_cast<long>(left / 1000);
            wait.tv_usec = static_cast<long>((left % 1000) * 1000);
            const int ready = select(0, nullptr, &writable, &failed, &wait);
            // The whole budget is spent, so no further address is tried.
            if (ready == 0) {
                Failed(outcome, WSAETIMEDOUT);
                break;
            }
            int soError = 0;
            int soLength = sizeof(soError);
            getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &soLength);
            // Connected only if the socket is writable, not in the exception set and without a
            // pending error. A failure that leaves no error code is reported as refused.
            if (ready < 0 || soError != 0 || failed.fd_count != 0 || writable.fd_count == 0) {
                Failed(outcome, ready < 0 ? static_cast<DWORD>(WSAGetLastError())
                                          : soError != 0 ? static_cast<DWORD>(soError) : WSAECONNREFUSED);
                continue;
            }
        }
        outcome.Socket = std::move(socket);
        outcome.Peer = PeerText(address);
        // Clears what the preset or an earlier address left, so that one success after failures
        // reads as a success.
        outcome.Failure = ConnectFailure::None;
        outcome.Error = 0;
        return outcome;
    }
    return outcome;
}

}  // namespace netport::win32
