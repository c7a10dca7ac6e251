// Listening for port drivers that connect to the virtual printer.  POSIX only.
#include "tools/slipview/Listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace slipview {

namespace {

// About what a slip printer's serial interface buffers.
constexpr int kSmallReceiveBuffer = 4096;
// Connections the system takes while the listener is busy: several clients connect at once.
constexpr int kBacklog = 64;

}  // namespace

// The address family chooses the structure to read, and length must cover that structure before
// the cast is used. Anything else gives "?".
std::string EndpointText(const void* address, unsigned length)
{
    char host[INET6_ADDRSTRLEN] = {};
    const auto* any = static_cast<const sockaddr*>(address);
    if (any->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        const auto* in = static_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
    }
    if (any->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        const auto* in6 = static_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        // The brackets keep the address's own colons apart from the one before the port, as in
        // "[::1]:9100".
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    return "?";
}

Listener::~Listener()
{
    if (fd_ >= 0)
        close(fd_);
}

// Tries the resolved addresses in turn and keeps the first that can be bound, so a name with
// several addresses is listened to at just one.
bool Listener::Open(const ListenAddress& address, bool smallReceiveBuffer, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(address.Port);
    const int resolved = getaddrinfo(address.Host.c_str(), port.c_str(), &hints, &found);
    if (resolved != 0) {
        error = "cannot listen at " + address.Host + ":" + port + ": " + gai_strerror(resolved);
        return false;
    }
    // Overwritten by each failed attempt, so the message names the last one's reason.
    std::string failure = "no address";
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) {
            failure = std::strerror(errno);
            continue;
        }
        const int on = 1;
        // Lets a restarted slipview bind its port while old connections linger in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Set before listen, because accepted connections inherit the buffer size from the
        // listening socket.
        if (smallReceiveBuffer)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSmallReceiveBuffer, sizeof kSmallReceiveBuffer);
        if (bind(fd, at->ai_addr, at->ai_addrlen) != 0 || listen(fd, kBacklog) != 0) {
            // errno is read before close, which may change it.
            failure = std::strerror(errno);
            close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        // Asks the system for the bound address, since with port 0 the real port is known only
        // now.
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        where_ = EndpointText(&bound, length);
        fd_ = fd;
        break;
    }
    // Reached after success and failure alike, once no entry of the list is needed.
    freeaddrinfo(found);
    if (fd_ < 0) {
        error = "cannot listen at " + address.Host + ":" + port + ": " + failure;
        return false;
    }
    return true;
}

int Listener::Accept(std::string& peer) const
{
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    // The caller owns the returned descriptor and must close it. On failure it is negative and
    // peer stays as it was.
    const int fd = accept4(fd_, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
    if (fd >= 0)
        peer = EndpointText(&from, length);
    return fd;
}

}  // namespace slipview
