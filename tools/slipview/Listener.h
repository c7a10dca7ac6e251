// The listening socket of the virtual printer on the network.  POSIX only.
#pragma once

#include <string>

#include "tools/slipview/CommandLine.h"

namespace slipview {

class Listener {
public:
    Listener() = default;
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds and listens at address; with smallReceiveBuffer the connections get a receive
    // buffer of a few kilobytes, as a printer has, so that a stall soon stops the sender.  False
    // with error set (the address does not resolve, is in use, ...).
    bool Open(const ListenAddress& address, bool smallReceiveBuffer, std::string& error);
    int Descriptor() const { return fd_; }
    // "127.0.0.1:9100", the port as the system gave it.
    const std::string& Where() const { return where_; }
    // The next connection (-1 when none could be taken), and who made it.
    int Accept(std::string& peer) const;

private:
    int fd_ = -1;
    std::string where_;
};

// "192.168.1.50:51234", "[::1]:51234" of a socket address.
std::string EndpointText(const void* address, unsigned length);

}  // namespace slipview
