// The test program's end of the control socket of a far end (farend.py, which a driver's tests
// run under): the commands every far end answers alike.  Each driver's FarEnd adds its own.
// Windows tests only.
#pragma once

#include <winsock2.h>

#include <cstddef>
#include <string>
#include <utility>

#include "hostenv/ports/common/tests/win32/FarEndWire.h"

namespace portdriver::testing {

class FarEndClient {
public:
    FarEndClient(const FarEndClient&) = delete;
    FarEndClient& operator=(const FarEndClient&) = delete;

    bool Available() const noexcept { return socket_ != INVALID_SOCKET; }
    // Why the far end is not available.
    const std::string& Problem() const noexcept { return problem_; }

    // Up to count bytes that reach the far end within ms.
    Bytes Read(std::size_t count, int ms);
    // Reads and drops bytes until marker has come (found) or ms have passed; count: the bytes
    // read, the marker included.
    bool Drain(const Bytes& marker, int ms, std::size_t& count);
    // Sends bytes towards the port.
    bool Send(const Bytes& bytes);

protected:
    FarEndClient() = default;
    ~FarEndClient();

    // The value of an environment variable, "" when it is not set (or too long to be a number).
    static std::string Environment(const char* name);
    // Connects to the control socket on 127.0.0.1:port; Problem() says why it did not.
    void Connect(const std::string& port);
    void SetProblem(std::string problem) { problem_ = std::move(problem); }
    // Sends one command line and answers the far end's reply line ("ERROR ..." when the socket
    // failed).
    std::string Command(const std::string& line);

private:
    SOCKET socket_ = INVALID_SOCKET;
    std::string pending_;
    std::string problem_;
    bool started_ = false;
};

}  // namespace portdriver::testing
