// Bytes per second from NETPORT.DLL to a printer on the network in Prints of 4 KiB, 64 KiB and
// 256 KiB, beside the same DLL with the 128 KiB send buffer of before (netportwidebuf.dll) and
// plain Winsock send loops of the same blocks with either buffer.  Figures only: nothing is
// judged.
//
// Run through sendbuffer.py, which puts the printer in a network namespace:
//   netport_sendbuffer_figures ADDRESS PORT MEGABYTES WIDEBUF_DLL
//   (netport.ini as NETPORT_FILE names it)
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"
#include "tests/support/Timing.h"

namespace {

// MB/s of total bytes in blocks of block through a plain blocking socket with the given send
// buffer; 0 when it could not connect or a send failed.
double PlainRate(const sockaddr_in& to, int sendBuffer, std::size_t block, std::size_t total)
{
    SOCKET plain = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (plain == INVALID_SOCKET)
        return 0;
    const BOOL on = TRUE;
    setsockopt(plain, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
    setsockopt(plain, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer), sizeof(sendBuffer));
    if (connect(plain, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
        closesocket(plain);
        return 0;
    }
    std::vector<char> data(block, 'x');
    const double start = testing_support::CounterMilliseconds();
    for (std::size_t sent = 0; sent < total; sent += block) {
        for (std::size_t at = 0; at < block;) {
            const int n = send(plain, data.data() + at, static_cast<int>(block - at), 0);
            if (n <= 0) {
                closesocket(plain);
                return 0;
            }
            at += static_cast<std::size_t>(n);
        }
    }
    shutdown(plain, SD_SEND);
    char answer = 0;
    recv(plain, &answer, 1, 0);  // the far end closes once it has read everything
    const double ms = testing_support::CounterMilliseconds() - start;
    closesocket(plain);
    return static_cast<double>(total) / ms / 1000.0;
}

// The same through NETPORT.DLL's port 0: until its queue is empty and the far end has closed
// its end after reading all (the next Print then finds the connection lost).
double NetportRate(const portdriver::testing::PortDriverApi& api, std::size_t block, std::size_t total)
{
    const std::int32_t handle = api.InitPrinter(0, 0);
    if (handle < 0)
        return 0;
    std::vector<std::uint8_t> data(block, 'x');
    const double start = testing_support::CounterMilliseconds();
    for (std::size_t sent = 0; sent < total; sent += block)
        api.Print(handle, data.data(), static_cast<std::int32_t>(block));
    const double limit = testing_support::CounterMilliseconds() + 120000;
    while (api.OutputBufferCount(handle) != 0 && testing_support::CounterMilliseconds() < limit)
        Sleep(1);
    const double ms = testing_support::CounterMilliseconds() - start;
    api.Close(handle);
    return static_cast<double>(total) / ms / 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: netport_sendbuffer_figures ADDRESS PORT MEGABYTES WIDEBUF_DLL\n");
        return 2;
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(std::atoi(argv[2])));
    to.sin_addr.s_addr = inet_addr(argv[1]);
    const std::size_t total = static_cast<std::size_t>(std::atoi(argv[3])) * 1024 * 1024;
    HMODULE net = LoadLibraryA("NETPORT.DLL");
    HMODULE wide = LoadLibraryA(argv[4]);
    if (!net || !wide) {
        std::fprintf(stderr, "NETPORT.DLL or %s does not load\n", argv[4]);
        return 2;
    }
    const auto api = portdriver::testing::ResolvePortDriver(net, nullptr);
    const auto before = portdriver::testing::ResolvePortDriver(wide, nullptr);
    std::printf("MB/s to a printer on a veth pair, %s MiB per figure:\n", argv[3]);
    const char* slash = std::strrchr(argv[4], '\\');
    std::printf("  Print size   NETPORT.DLL (8 KiB)   %s   ratio   send loop 8 KiB   128 KiB   ratio\n",
                slash != nullptr ? slash + 1 : argv[4]);
    for (const std::size_t block : {std::size_t{4096}, std::size_t{65536}, std::size_t{262144}}) {
        const double dll = NetportRate(api, block, total);
        const double dllBefore = NetportRate(before, block, total);
        const double small = PlainRate(to, 8 * 1024, block, total);
        const double large = PlainRate(to, 128 * 1024, block, total);
        std::printf("  %6zu KiB   %8.1f              %8.1f          %5.2f   %8.1f          %8.1f   %5.2f\n", block / 1024,
                    dll, dllBefore, dllBefore > 0 ? dll / dllBefore : 0, small, large, large > 0 ? small / large : 0);
    }
    FreeLibrary(wide);
    FreeLibrary(net);
    WSACleanup();
    return 0;
}
