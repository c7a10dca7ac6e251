// The test's printer over a loopback socket.  Windows tests only.
#include "hostenv/ports/net/tests/win32/FarEnd.h"

#include <cstdlib>
#include <sstream>

namespace netport::testing {

namespace {

// "SUNK count firstNs lastNs"
bool ReadSunk(const std::string& text, std::uint64_t& count, std::uint64_t& firstNs, std::uint64_t& lastNs)
{
    // The numbers mean something only when the result is true; a reply with another first word
    // carries no count and no times.
    std::istringstream reply(text);
    std::string word;
    reply >> word >> count >> firstNs >> lastNs;
    return word == "SUNK";
}

}  // namespace

FarEnd::FarEnd()
{
    const std::string port = Environment("NETPORT_FAREND_PORT");
    // Without the variable there is nothing to connect to. The constructor keeps the reason and
    // returns instead of throwing.
    if (port.empty()) {
        SetProblem("NETPORT_FAREND_PORT not set: run the tests through farend.py");
        return;
    }
    Connect(port);
}

int FarEnd::PortOf(const std::string& reply) const
{
    // rfind from position 0 matches only at the start of the reply. 'PORT 9100' gives 9100, read
    // from the sixth character on; another reply gives 0, which callers take as failure.
    return reply.rfind("PORT ", 0) == 0 ? std::atoi(reply.c_str() + 5) : 0;
}

int FarEnd::Listen(int receiveBuffer) { return PortOf(Command("LISTEN " + std::to_string(receiveBuffer))); }
int FarEnd::ListenFull() { return PortOf(Command("LISTEN FULL")); }
int FarEnd::ClosedPort() { return PortOf(Command("CLOSED")); }
bool FarEnd::Unlisten() { return Command("UNLISTEN") == "OK"; }
bool FarEnd::Relisten() { return Command("RELISTEN") == "OK"; }
bool FarEnd::Accept(int ms) { return Command("ACCEPT " + std::to_string(ms)) == "OK"; }
bool FarEnd::Close() { return Command("CLOSE") == "OK"; }
bool FarEnd::Abort() { return Command("ABORT") == "OK"; }
bool FarEnd::Sink() { return Command("SINK") == "OK"; }

bool FarEnd::SinkAll() { return Command("SINKALL") == "OK"; }

bool FarEnd::Sunk(int quietMs, std::uint64_t& count, std::uint64_t& firstNs, std::uint64_t& lastNs)
{
    return ReadSunk(Command("SUNK " + std::to_string(quietMs)), count, firstNs, lastNs);
}

bool FarEnd::SunkAll(int quietMs, std::uint64_t& count, std::uint64_t& firstNs, std::uint64_t& lastNs)
{
    // SUNKALL is answered with the word SUNK too, so one reader serves both commands.
    return ReadSunk(Command("SUNKALL " + std::to_string(quietMs)), count, firstNs, lastNs);
}

// Both numbers are 0, so no input is taken from the connection; a reply that begins with DATA is
// proof enough of the round trip.
bool FarEnd::Ping() { return Command("READ 0 0").rfind("DATA", 0) == 0; }

}  // namespace netport::testing
