// Figures of NETPORT.DLL on the loopback interface, each beside a baseline measured in the same
// run: the sample slip's PrintingWithRes through sp298.dll (against the capture port drivers,
// on both output paths), the time to notice a printer that closed (against the far end's own
// command round trip), the time of the Print that connects again (against the first open and
// a Print on a live connection), and bytes per second to a printer that reads as fast as it can
// (against a plain Winsock send loop to the same far end).  Figures only: nothing is judged.
//
// Run through farend.py (hostenv/ports/net/bench/figures.sh):  netport_figures [--short]
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "abi/sp298.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/ports/net/tests/win32/FarEnd.h"
#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"

using netport::testing::FarEnd;
using portdriver::testing::Bytes;
using portdriver::testing::PortDriverApi;
using portdriver::testing::ResolvePortDriver;

namespace {

using hostenv::win32::ResolveExport;

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool WaitFor(const std::function<bool()>& done, double ms = 30000)
{
    const double end = Now() + ms;
    while (!done()) {
        if (Now() > end)
            return false;
    }
    return true;
}

const std::uint8_t kSampleSlip[] = {0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43,
                                    0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00, 0x1B, 0x39};
constexpr std::size_t kSampleLineBytes = 22;

struct Settings {
    int Rounds;
    int Calls;
    int Repeats;            // of the close, detect, reconnect cycle
    std::size_t Megabytes;  // sent in the throughput figure
};

std::string Folder()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "netport-figures-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// PrintingWithRes of the sample slip through sp298.dll into each port driver; the medians of
// the rounds, each the median of its calls, the drivers measured in turns.
bool SlipFigures(FarEnd& printer, const std::string& folder, const Settings& settings)
{
    const int port = printer.Listen();
    if (port == 0 || !printer.SinkAll())
        return false;
    const std::string address = "127.0.0.1:" + std::to_string(port);
    WriteFile(folder + "\\netport.ini", "[port 0]\naddress = " + address + "\n[port 1]\naddress = " + address + "\n");
    const char* ports[] = {"capture.dll 0", "capturenoesc.dll 1", "NETPORT.DLL 0", "netportnoesc.dll 1"};
    std::string parameters;
    for (int device = 0; device < 4; ++device)
        parameters += "[sp298.dll " + std::to_string(device) + "]\nport = " + ports[device] + "\n";
    WriteFile(folder + "\\cfgstore.ini", parameters);

    HMODULE driver = LoadLibraryA("sp298.dll");
    if (driver == nullptr) {
        std::fprintf(stderr, "sp298.dll does not load (system error %lu)\n", GetLastError());
        return false;
    }
    const auto init = ResolveExport<sp298::InitPrinterFn>(driver, "InitPrinter");
    const auto print = ResolveExport<sp298::PrintingWithResFn>(driver, "PrintingWithRes");
    const auto done = ResolveExport<sp298::DoneFn>(driver, "Done");
    std::int32_t printers[4];
    for (int device = 0; device < 4; ++device) {
        printers[device] = init(device);
        if (printers[device] < 1) {
            std::fprintf(stderr, "the printer on %s does not open\n", ports[device]);
            return false;
        }
    }
    std::vector<double> rounds[4];
    for (int round = 0; round < settings.Rounds; ++round) {
        for (int device = 0; device < 4; ++device) {
            std::vector<double> calls;
            for (int call = 0; call < settings.Calls; ++call) {
                const double start = Now();
                print(printers[device], kSampleSlip, sizeof kSampleSlip);
                calls.push_back(Now() - start);
            }
            rounds[device].push_back(Median(calls));
        }
    }
    for (int device = 0; device < 4; ++device)
        done(printers[device]);
    FreeLibrary(driver);
    std::uint64_t count = 0, first = 0, last = 0;
    printer.SunkAll(200, count, first, last);
    const std::uint64_t expected = 2ull * kSampleLineBytes * static_cast<std::uint64_t>(settings.Rounds * settings.Calls);

    std::printf("PrintingWithRes, the sample slip (%zu bytes on the line), median of %d rounds of %d calls:\n",
                kSampleLineBytes, settings.Rounds, settings.Calls);
    const char* paths[] = {"escape path (PrintEscapeSeq)", "memory path (Print only)"};
    for (int path = 0; path < 2; ++path) {
        const double baseline = Median(rounds[path]);
        const double net = Median(rounds[path + 2]);
        std::printf("  %-30s %-18s %.4f ms   %-18s %.4f ms   ratio %.2f\n", paths[path], ports[path] + 0, baseline,
                    ports[path + 2], net, net / baseline);
    }
    std::printf("  the loopback printer received %llu of %llu bytes\n", static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(expected));
    return true;
}

// A port of NETPORT.DLL itself on a fresh listener, connected and taken.
std::int32_t OpenDirect(FarEnd& printer, const PortDriverApi& api, const std::string& folder, double& openMs)
{
    const int port = printer.Listen();
    WriteFile(folder + "\\netport.ini", "[port 5]\naddress = 127.0.0.1:" + std::to_string(port) + "\n");
    const double start = Now();
    const std::int32_t handle = api.InitPrinter(5, 9600);
    openMs = Now() - start;
    if (handle < 0 || !printer.Accept(30000))
        return -1;
    return handle;
}

bool DetectAndReconnectFigures(FarEnd& printer, const PortDriverApi& api, const std::string& folder,
                               const Settings& settings)
{
    double openMs = 0;
    const std::int32_t handle = OpenDirect(printer, api, folder, openMs);
    if (handle < 0)
        return false;
    const Bytes one = {'x'};
    std::vector<double> pings, closed, aborted, reconnects, prints;
    for (int i = 0; i < settings.Repeats; ++i) {
        double start = Now();
        printer.Ping();
        pings.push_back(Now() - start);

        const bool abort = (i % 2) == 1;
        start = Now();
        if (abort)
            printer.Abort();
        else
            printer.Close();
        WaitFor([&] { return api.ReadyForOutput(handle) == 0; });
        (abort ? aborted : closed).push_back(Now() - start);

        api.Print(handle, one.data(), 1);  // told of the loss
        start = Now();
        api.Print(handle, one.data(), 1);  // connects again
        reconnects.push_back(Now() - start);
        printer.Accept(30000);
        printer.Read(1, 30000);

        start = Now();
        api.Print(handle, one.data(), 1);
        prints.push_back(Now() - start);
        printer.Read(1, 30000);
    }
    api.Close(handle);
    printer.Close();
    const double ping = Median(pings);
    std::printf("A printer that closed, noticed (ReadyForOutput 0), median of %zu each:\n", closed.size());
    std::printf("  closed in order  %.3f ms   reset  %.3f ms   the far end's command round trip alone  %.3f ms"
                "   ratios %.2f, %.2f\n",
                Median(closed), Median(aborted), ping, Median(closed) / ping, Median(aborted) / ping);
    std::printf("Connecting again, the Print after the one told of the loss, median of %zu:\n", reconnects.size());
    std::printf("  %.3f ms   the first open (InitPrinter)  %.3f ms   a Print on a live connection  %.4f ms"
                "   ratios %.2f, %.1f\n",
                Median(reconnects), openMs, Median(prints), Median(reconnects) / openMs,
                Median(reconnects) / Median(prints));
    return true;
}

// What the far end counted: bytes, and its clock at the first and last of them.
double Rate(FarEnd& printer, std::uint64_t& count)
{
    std::uint64_t first = 0, last = 0;
    printer.Sunk(200, count, first, last);
    const double seconds = static_cast<double>(last - first) / 1e9;
    return seconds > 0 ? static_cast<double>(count) / seconds / 1e6 : 0;
}

bool ThroughputFigures(FarEnd& printer, const PortDriverApi& api, const std::string& folder, const Settings& settings)
{
    const std::size_t total = settings.Megabytes * 1024 * 1024;
    constexpr std::size_t kBlock = 256 * 1024;
    Bytes block(kBlock);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);

    double openMs = 0;
    const std::int32_t handle = OpenDirect(printer, api, folder, openMs);
    if (handle < 0 || !printer.Sink())
        return false;
    for (std::size_t sent = 0; sent < total; sent += kBlock)
        api.Print(handle, block.data(), static_cast<std::int32_t>(kBlock));
    WaitFor([&] { return api.OutputBufferCount(handle) == 0; }, 120000);
    std::uint64_t netCount = 0;
    const double net = Rate(printer, netCount);
    api.Close(handle);
    printer.Close();

    // The same bytes in the same blocks from a plain blocking Winsock loop.
    const int port = printer.Listen();
    SOCKET plain = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (plain == INVALID_SOCKET || connect(plain, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
        !printer.Accept(30000) || !printer.Sink())
        return false;
    for (std::size_t sent = 0; sent < total; sent += kBlock) {
        std::size_t at = 0;
        while (at < kBlock) {
            const int n = send(plain, reinterpret_cast<const char*>(block.data() + at), static_cast<int>(kBlock - at), 0);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
    }
    std::uint64_t plainCount = 0;
    const double baseline = Rate(printer, plainCount);
    closesocket(plain);
    printer.Close();
    std::printf("Bytes per second to a printer that reads as fast as it can (%zu MiB in Prints of 256 KiB, "
                "timed by the far end):\n",
                settings.Megabytes);
    std::printf("  NETPORT.DLL  %.1f MB/s   a Winsock send loop  %.1f MB/s   ratio %.2f   (%llu and %llu bytes "
                "arrived)\n",
                net, baseline, net / baseline, static_cast<unsigned long long>(netCount),
                static_cast<unsigned long long>(plainCount));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const Settings settings = quick ? Settings{3, 20, 4, 4} : Settings{21, 100, 20, 64};
    FarEnd printer;
    if (!printer.Available()) {
        std::fprintf(stderr, "no far end: %s\n", printer.Problem().c_str());
        return 2;
    }
    const std::string folder = Folder();
    SetEnvironmentVariableA("NETPORT_FILE", (folder + "\\netport.ini").c_str());
    SetEnvironmentVariableA("CFGSTORE_FILE", (folder + "\\cfgstore.ini").c_str());
    SetEnvironmentVariableA("CAPTURE_FOLDER", folder.c_str());
    SetEnvironmentVariableA("FAULTLIB32_LOG", "");
    HMODULE errors = LoadLibraryA("faultlib32.dll");
    HMODULE net = LoadLibraryA("NETPORT.DLL");
    if (errors == nullptr || net == nullptr) {
        std::fprintf(stderr, "faultlib32.dll or NETPORT.DLL does not load\n");
        return 2;
    }
    ResolveExport<faultlib::control::SetErrorFileFn>(errors, faultlib::control::kSetErrorFile)("");
    const PortDriverApi api = ResolvePortDriver(net, nullptr);
    const bool ok = SlipFigures(printer, folder, settings) && DetectAndReconnectFigures(printer, api, folder, settings) &&
                    ThroughputFigures(printer, api, folder, settings);
    FreeLibrary(net);
    FreeLibrary(errors);
    if (!ok) {
        std::fprintf(stderr, "a figure could not be measured\n");
        return 3;
    }
    return 0;
}
