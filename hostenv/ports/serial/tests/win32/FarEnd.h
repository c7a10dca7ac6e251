// The far end of the test's COM port: farend.py, reached over a loopback socket.  Windows
// tests only.
#pragma once

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace serialport::testing {

using Bytes = std::vector<std::uint8_t>;

class FarEnd {
public:
    // Connects to the far end named by SERIAL_FAREND_PORT; Available() says whether it worked.
    FarEnd();
    ~FarEnd();
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    bool Available() const noexcept { return socket_ != INVALID_SOCKET; }
    const std::string& Problem() const noexcept { return problem_; }
    // The COM number the far end stands behind (SERIAL_FAREND_COM), 0 when unknown.
    int ComNumber() const noexcept { return com_; }

    // A fresh pseudo-terminal behind the COM name.
    bool Reset();
    // Up to count bytes that reach the far end within ms.
    Bytes Read(std::size_t count, int ms);
    // Reads and drops bytes until marker has come (found) or ms have passed; count: the bytes
    // read, the marker included.
    bool Drain(const Bytes& marker, int ms, std::size_t& count);
    // Sends bytes towards the port.
    bool Send(const Bytes& bytes);
    // Closes the far end for good (until Reset).
    bool HangUp();

private:
    std::string Command(const std::string& line);

    SOCKET socket_ = INVALID_SOCKET;
    std::string pending_;
    std::string problem_;
    int com_ = 0;
    bool started_ = false;
};

std::string ToHex(const Bytes& bytes);
Bytes FromHex(const std::string& text);

}  // namespace serialport::testing
