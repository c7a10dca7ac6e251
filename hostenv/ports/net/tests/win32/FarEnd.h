// The printer of NETPORT.DLL's tests: farend.py, steered over a loopback socket.  Windows
// tests only.
#pragma once

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netport::testing {

using Bytes = std::vector<std::uint8_t>;

class FarEnd {
public:
    // Connects to the far end named by NETPORT_FAREND_PORT; Available() says whether it worked.
    FarEnd();
    ~FarEnd();
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    bool Available() const noexcept { return socket_ != INVALID_SOCKET; }
    const std::string& Problem() const noexcept { return problem_; }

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
    // Up to count bytes that arrive within ms.
    Bytes Read(std::size_t count, int ms);
    // Reads until marker has come (found) or ms have passed; count: the bytes read, the
    // marker included.
    bool Drain(const Bytes& marker, int ms, std::size_t& count);
    bool Send(const Bytes& bytes);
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
    std::string Command(const std::string& line);
    int PortOf(const std::string& reply) const;

    SOCKET socket_ = INVALID_SOCKET;
    std::string pending_;
    std::string problem_;
    bool started_ = false;
};

std::string ToHex(const Bytes& bytes);
Bytes FromHex(const std::string& text);

}  // namespace netport::testing
