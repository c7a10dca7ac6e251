// Winsock for the network port driver: one owner's use of the library, and a socket that is
// closed with its owner.  Windows code only.
#pragma once

#include <winsock2.h>

#include "platform/Win32Objects.h"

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

// A socket closed with its owner (platform/Win32Objects.h's owner, with a socket's traits).
struct SocketTraits {
    using Handle = SOCKET;
    static Handle Empty() noexcept { return INVALID_SOCKET; }
    static bool IsHandle(Handle socket) noexcept { return socket != INVALID_SOCKET; }
    static void Close(Handle socket) noexcept { closesocket(socket); }
};
using ScopedSocket = platform::win32::ScopedHandle<SocketTraits>;

}  // namespace netport::win32
