// The test's printer over a loopback socket.  Windows tests only.
#include "hostenv/ports/net/tests/win32/FarEnd.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <sstream>

namespace netport::testing {

std::string ToHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

Bytes FromHex(const std::string& text)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

FarEnd::FarEnd()
{
    char port[32] = {};
    const DWORD n = GetEnvironmentVariableA("NETPORT_FAREND_PORT", port, sizeof(port));
    if (n == 0 || n >= sizeof(port)) {
        problem_ = "NETPORT_FAREND_PORT not set: run the tests through farend.py";
        return;
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        problem_ = "WSAStartup failed";
        return;
    }
    started_ = true;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ == INVALID_SOCKET ||
        connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        problem_ = std::string("cannot connect to the far end on port ") + port;
        if (socket_ != INVALID_SOCKET)
            closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
}

FarEnd::~FarEnd()
{
    if (socket_ != INVALID_SOCKET)
        closesocket(socket_);
    if (started_)
        WSACleanup();
}

std::string FarEnd::Command(const std::string& line)
{
    if (socket_ == INVALID_SOCKET)
        return "ERROR no far end";
    const std::string request = line + "\n";
    if (send(socket_, request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size()))
        return "ERROR send";
    for (;;) {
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

int FarEnd::PortOf(const std::string& reply) const
{
    return reply.rfind("PORT ", 0) == 0 ? std::atoi(reply.c_str() + 5) : 0;
}

int FarEnd::Listen(int receiveBuffer) { return PortOf(Command("LISTEN " + std::to_string(receiveBuffer))); }
int FarEnd::ListenFull() { return PortOf(Command("LISTEN FULL")); }
int FarEnd::ClosedPort() { return PortOf(Command("CLOSED")); }
bool FarEnd::Unlisten() { return Command("UNLISTEN") == "OK"; }
bool FarEnd::Relisten() { return Command("RELISTEN") == "OK"; }
bool FarEnd::Accept(int ms) { return Command("ACCEPT " + std::to_string(ms)) == "OK"; }

Bytes FarEnd::Read(std::size_t count, int ms)
{
    const std::string reply = Command("READ " + std::to_string(count) + " " + std::to_string(ms));
    return reply.rfind("DATA", 0) == 0 && reply.size() > 5 ? FromHex(reply.substr(5)) : Bytes();
}

bool FarEnd::Drain(const Bytes& marker, int ms, std::size_t& count)
{
    std::istringstream reply(Command("DRAIN " + ToHex(marker) + " " + std::to_string(ms)));
    std::string word;
    int found = 0;
    count = 0;
    reply >> word >> count >> found;
    return word == "DRAINED" && found == 1;
}

bool FarEnd::Send(const Bytes& bytes) { return Command("SEND " + ToHex(bytes)) == "OK"; }
bool FarEnd::Close() { return Command("CLOSE") == "OK"; }
bool FarEnd::Abort() { return Command("ABORT") == "OK"; }
bool FarEnd::Sink() { return Command("SINK") == "OK"; }

bool FarEnd::Sunk(int quietMs, std::uint64_t& count, std::uint64_t& firstNs, std::uint64_t& lastNs)
{
    std::istringstream reply(Command("SUNK " + std::to_string(quietMs)));
    std::string word;
    reply >> word >> count >> firstNs >> lastNs;
    return word == "SUNK";
}

bool FarEnd::SinkAll() { return Command("SINKALL") == "OK"; }

bool FarEnd::SunkAll(int quietMs, std::uint64_t& count, std::uint64_t& firstNs, std::uint64_t& lastNs)
{
    std::istringstream reply(Command("SUNKALL " + std::to_string(quietMs)));
    std::string word;
    reply >> word >> count >> firstNs >> lastNs;
    return word == "SUNK";
}

bool FarEnd::Ping() { return Command("READ 0 0").rfind("DATA", 0) == 0; }

}  // namespace netport::testing
