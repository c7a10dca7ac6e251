// Winsock for the network port driver: one owner's use of the library, and a socket that is
// closed with its owner.  Windows code only.
#pragma once

#include <winsock2.h>

#include <utility>

namespace netport::win32 {

// WSAStartup in the constructor, WSACleanup in the destructor: every object that holds sockets
// has one of its own, declared before them, so that its sockets close while Winsock is still
// in use (the library counts its users).
class WinsockSession {
public:
    WinsockSession() noexcept
    {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockSession()
    {
        if (started_)
            WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

    bool Valid() const noexcept { return started_; }

private:
    bool started_ = false;
};

class ScopedSocket {
public:
    ScopedSocket() noexcept = default;
    explicit ScopedSocket(SOCKET socket) noexcept : socket_(socket) {}
    ~ScopedSocket() { Reset(); }
    ScopedSocket(ScopedSocket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
    ScopedSocket& operator=(ScopedSocket&& other) noexcept
    {
        if (this != &other) {
            Reset();
            socket_ = std::exchange(other.socket_, INVALID_SOCKET);
        }
        return *this;
    }
    ScopedSocket(const ScopedSocket&) = delete;
    ScopedSocket& operator=(const ScopedSocket&) = delete;

    SOCKET Get() const noexcept { return socket_; }
    explicit operator bool() const noexcept { return socket_ != INVALID_SOCKET; }
    void Reset() noexcept
    {
        if (socket_ != INVALID_SOCKET)
            closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace netport::win32
