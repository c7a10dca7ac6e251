// The control socket of a far end.  Windows tests only.
#include "hostenv/ports/common/tests/win32/FarEndClient.h"

#include <cstdlib>
#include <sstream>

namespace portdriver::testing {

// Holds one loopback TCP connection that carries a request line out and a reply line back. Connect
// opens it, Command does each exchange, and Read, Drain and Send wrap Command, with bytes written
// as hexadecimal. A socket failure comes back as a reply starting with ERROR, which Read turns
// into no bytes and Drain and Send into false. The destructor closes the socket before it ends
// Winsock, and ends Winsock only if it was started.
FarEndClient::~FarEndClient()
{
    if (socket_ != INVALID_SOCKET)
        closesocket(socket_);
    if (started_)
        WSACleanup();
}

std::string FarEndClient::Environment(const char* name)
{
    char value[64] = {};
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    // For a value that does not fit, the call returns the size it needs, so n of 64 or more means
    // value was not filled; 63 characters are the most that pass.
    return n > 0 && n < sizeof(value) ? std::string(value, n) : std::string();
}

void FarEndClient::Connect(const std::string& port)
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        problem_ = "WSAStartup failed";
        return;
    }
    // Set before the socket is tried, so that WSACleanup balances WSAStartup even when connecting
    // fails.
    started_ = true;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::atoi(port.c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ == INVALID_SOCKET ||
        connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        problem_ = "cannot connect to the far end on port " + port;
        if (socket_ != INVALID_SOCKET)
            closesocket(socket_);
        // Makes Available() false and keeps the destructor from closing the socket a second time.
        socket_ = INVALID_SOCKET;
    }
}

std::string FarEndClient::Command(const std::string& line)
{
    if (socket_ == INVALID_SOCKET)
        return "ERROR no far end";
    const std::string request = line + "\n";
    if (send(socket_, request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size()))
        return "ERROR send";
    for (;;) {
        // TCP keeps no line boundaries: a reply may come in pieces, and what follows its newline
        // stays in pending_ for the next Command.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string reply = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return reply;
        }
        char buffer[65536];
        const int n = recv(socket_, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return "ERROR connection lost";
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

Bytes FarEndClient::Read(std::size_t count, int ms)
{
    const std::string reply = Command("READ " + std::to_string(count) + " " + std::to_string(ms));
    // The digits start at index 5, after "DATA" and a space; a bare "DATA" means no bytes.
    return reply.rfind("DATA", 0) == 0 && reply.size() > 5 ? FromHex(reply.substr(5)) : Bytes();
}

bool FarEndClient::Drain(const Bytes& marker, int ms, std::size_t& count)
{
    std::istringstream reply(Command("DRAIN " + ToHex(marker) + " " + std::to_string(ms)));
    std::string word;
    int found = 0;
    count = 0;
    // After an ERROR reply the numbers do not parse, so count and found stay 0.
    reply >> word >> count >> found;
    return word == "DRAINED" && found == 1;
}

bool FarEndClient::Send(const Bytes& bytes)
{
    return Command("SEND " + ToHex(bytes)) == "OK";
}

}  // namespace portdriver::testing
