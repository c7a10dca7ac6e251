// Figures of NETPORT.DLL on the loopback interface, each beside a baseline measured in the same
// run: the sample slip's PrintingWithRes through sp298.dll (against the capture port drivers,
// on both output paths), the time to notice a printer that closed (against the far end's own
// command round trip), the time of the Print that connects again (against the first open and
// a Print on a live connection), and bytes per second to a printer that reads as fast as it can
// in Prints of 4, 64 and 256 KiB (against a plain Winsock send loop to the same far end); with
// the copies of another build named, NETPORT.DLL and netportnoesc.dll of before beside them in
// the same run.  Figures only: nothing is judged.
//
// Run through farend.py (hostenv/ports/net/bench/figures.sh):
//   netport_figures [--short] [BEFORE_NETPORT.dll BEFORE_NETPORTNOESC.dll]
//   netport_figures --count|--count-each CHUNKS [PORT_DRIVER.dll]   (for roundtrips.sh)
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "abi/sp298.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/ports/net/tests/win32/FarEnd.h"
#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"
#include "tests/support/Timing.h"

using netport::testing::FarEnd;
using portdriver::testing::Bytes;
using portdriver::testing::PortDriverApi;
using portdriver::testing::ResolvePortDriver;

namespace {

using hostenv::win32::ResolveExport;

bool WaitFor(const std::function<bool()>& done, double ms = 30000)
{
    const double end = testing_support::CounterMilliseconds() + ms;
    while (!done()) {
        if (testing_support::CounterMilliseconds() > end)
            return false;
    }
    return true;
}

const std::uint8_t kSampleSlip[] = {0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43,
                                    0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00, 0x1B, 0x39};
// Bytes the far end should count for one slip, as against the 18 handed to PrintingWithRes. The
// expected total is built on it, so it has to change along with the slip.
constexpr std::size_t kSampleLineBytes = 22;

struct Settings {
    int Rounds;
    int Calls;
    int Repeats;            // of the close, detect, reconnect cycle
    std::size_t Megabytes;  // sent in each throughput figure (a quarter of it in Prints of 4 KiB)
    int ThroughputRuns;
};

// The process id keeps runs at the same time apart. GetTempPathA's answer ends in a backslash, so
// the name is appended directly.
std::string Folder()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "netport-figures-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Replaces the whole file, so sections written for an earlier figure do not linger. Binary mode
// keeps the line ends as they are given.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The copies of another build measured beside this one (named on the command line): NETPORT.DLL
// and netportnoesc.dll of before, renamed.
struct Before {
    std::string Net;
    std::string NoEscape;
    bool Given() const { return !Net.empty(); }
};

// PrintingWithRes of the sample slip through sp298.dll into each port driver; the medians of
// the rounds, each the median of its calls, the drivers measured in turns.
bool SlipFigures(FarEnd& printer, const std::string& folder, const Settings& settings, const Before& before)
{
    const int port = printer.Listen();
    if (port == 0 || !printer.SinkAll())
        return false;
    const std::string address = "127.0.0.1:" + std::to_string(port);
    WriteFile(folder + "\\netport.ini", "[port 0]\naddress = " + address + "\n[port 1]\naddress = " + address + "\n");
    // Escape path, memory path; capture first, then NETPORT.DLL, then the copies of before.
    std::vector<std::string> ports = {"capture.dll 0", "capturenoesc.dll 1", "NETPORT.DLL 0", "netportnoesc.dll 1"};
    if (before.Given()) {
        ports.push_back(before.Net + " 0");
        ports.push_back(before.NoEscape + " 1");
    }
    const int devices = static_cast<int>(ports.size());
    std::string parameters;
    for (int device = 0; device < devices; ++device)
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
    std::vector<std::int32_t> printers(ports.size());
    for (int device = 0; device < devices; ++device) {
        printers[device] = init(device);
        if (printers[device] < 1) {
            std::fprintf(stderr, "the printer on %s does not open\n", ports[device].c_str());
            return false;
        }
    }
    std::vector<std::vector<double>> rounds(ports.size());
    for (int round = 0; round < settings.Rounds; ++round) {
        for (int device = 0; device < devices; ++device) {
            std::vector<double> calls;
            for (int call = 0; call < settings.Calls; ++call) {
                const double start = testing_support::CounterMilliseconds();
                print(printers[device], kSampleSlip, sizeof kSampleSlip);
                calls.push_back(testing_support::CounterMilliseconds() - start);
            }
            rounds[device].push_back(testing_support::Median(calls));
        }
    }
    for (int device = 0; device < devices; ++device)
        done(printers[device]);
    FreeLibrary(driver);
    std::uint64_t count = 0, first = 0, last = 0;
    printer.SunkAll(200, count, first, last);
    const std::uint64_t expected = static_cast<std::uint64_t>(devices - 2) * kSampleLineBytes *
                                   static_cast<std::uint64_t>(settings.Rounds * settings.Calls);

    std::printf("PrintingWithRes, the sample slip (%zu bytes on the line), median of %d rounds of %d calls:\n",
                kSampleLineBytes, settings.Rounds, settings.Calls);
    const char* paths[] = {"escape path (PrintEscapeSeq)", "memory path (Print only)"};
    for (int path = 0; path < 2; ++path) {
        const double baseline = testing_support::Median(rounds[path]);
        std::printf("  %-30s %-22s %.4f ms\n", paths[path], ports[path].c_str(), baseline);
        for (int device = path + 2; device < devices; device += 2) {
            const double net = testing_support::Median(rounds[device]);
            std::printf("  %-30s %-22s %.4f ms   ratio to capture %.2f\n", "", ports[device].c_str(), net,
                        net / baseline);
        }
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
    const double start = testing_support::CounterMilliseconds();
    const std::int32_t handle = api.InitPrinter(5, 9600);
    openMs = testing_support::CounterMilliseconds() - start;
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
        double start = testing_support::CounterMilliseconds();
        printer.Ping();
        pings.push_back(testing_support::CounterMilliseconds() - start);

        const bool abort = (i % 2) == 1;
        start = testing_support::CounterMilliseconds();
        if (abort)
            printer.Abort();
        else
            printer.Close();
        WaitFor([&] { return api.ReadyForOutput(handle) == 0; });
        (abort ? aborted : closed).push_back(testing_support::CounterMilliseconds() - start);

        api.Print(handle, one.data(), 1);  // told of the loss
        start = testing_support::CounterMilliseconds();
        api.Print(handle, one.data(), 1);  // connects again
        reconnects.push_back(testing_support::CounterMilliseconds() - start);
        printer.Accept(30000);
        printer.Read(1, 30000);

        start = testing_support::CounterMilliseconds();
        api.Print(handle, one.data(), 1);
        prints.push_back(testing_support::CounterMilliseconds() - start);
        printer.Read(1, 30000);
    }
    api.Close(handle);
    printer.Close();
    const double ping = testing_support::Median(pings);
    std::printf("A printer that closed, noticed (ReadyForOutput 0), median of %zu each:\n", closed.size());
    std::printf("  closed in order  %.3f ms   reset  %.3f ms   the far end's command round trip alone  %.3f ms"
                "   ratios %.2f, %.2f\n",
                testing_support::Median(closed), testing_support::Median(aborted), ping, testing_support::Median(closed) / ping, testing_support::Median(aborted) / ping);
    std::printf("Connecting again, the Print after the one told of the loss, median of %zu:\n", reconnects.size());
    std::printf("  %.3f ms   the first open (InitPrinter)  %.3f ms   a Print on a live connection  %.4f ms"
                "   ratios %.2f, %.1f\n",
                testing_support::Median(reconnects), openMs, testing_support::Median(prints), testing_support::Median(reconnects) / openMs,
                testing_support::Median(reconnects) / testing_support::Median(prints));
    return true;
}

// What the far end counted: bytes, and its clock at the first and last of them.
double Rate(FarEnd& printer, std::uint64_t& count)
{
    std::uint64_t first = 0, last = 0;
    printer.Sunk(200, count, first, last);
    // The far end's clock counts nanoseconds, and the answer is in millions of bytes per second:
    // 67108864 bytes in 0.5 s give about 134.2. When first and last are equal the rate is 0, which
    // avoids a division by zero.
    const double seconds = static_cast<double>(last - first) / 1e9;
    return seconds > 0 ? static_cast<double>(count) / seconds / 1e6 : 0;
}

// MB/s of total bytes in Prints of block through one port driver, as the far end timed them;
// 0 when the port did not open.
double PortRate(FarEnd& printer, const PortDriverApi& api, const std::string& folder, const Bytes& block,
                std::size_t total)
{
    double openMs = 0;
    const std::int32_t handle = OpenDirect(printer, api, folder, openMs);
    if (handle < 0 || !printer.Sink())
        return 0;
    for (std::size_t sent = 0; sent < total; sent += block.size())
        api.Print(handle, block.data(), static_cast<std::int32_t>(block.size()));
    WaitFor([&] { return api.OutputBufferCount(handle) == 0; }, 120000);
    std::uint64_t count = 0;
    const double rate = Rate(printer, count);
    api.Close(handle);
    printer.Close();
    return count == total ? rate : 0;
}

// The same bytes in the same blocks from a plain blocking Winsock loop.
double PlainRate(FarEnd& printer, const Bytes& block, std::size_t total)
{
    const int port = printer.Listen();
    SOCKET plain = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (plain == INVALID_SOCKET || connect(plain, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
        !printer.Accept(30000) || !printer.Sink())
        return 0;
    for (std::size_t sent = 0; sent < total; sent += block.size()) {
        std::size_t at = 0;
        while (at < block.size()) {
            const int n = send(plain, reinterpret_cast<const char*>(block.data() + at),
                               static_cast<int>(block.size() - at), 0);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
    }
    std::uint64_t count = 0;
    const double rate = Rate(printer, count);
    closesocket(plain);
    printer.Close();
    return rate;
}

// Bytes per second in Prints of 4 KiB, 64 KiB and 256 KiB, each port driver and the plain loop
// measured in turns, the median of the repeats.
bool ThroughputFigures(FarEnd& printer, const std::vector<std::pair<std::string, PortDriverApi>>& drivers,
                       const std::string& folder, const Settings& settings)
{
    std::printf("Bytes per second to a printer that reads as fast as it can (timed by the far end), median of "
                "%d runs:\n",
                settings.ThroughputRuns);
    for (const std::size_t blockBytes : {std::size_t{4 * 1024}, std::size_t{64 * 1024}, std::size_t{256 * 1024}}) {
        // Small Prints move less: fewer of them, so that a run stays short.
        const std::size_t total = (blockBytes < 64 * 1024 ? settings.Megabytes / 4 : settings.Megabytes) * 1024 * 1024;
        Bytes block(blockBytes);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(i * 7);
        std::vector<double> plain;
        std::vector<std::vector<double>> rates(drivers.size());
        // The drivers in turns, in the other order every second run, so that neither gains by
        // its place (the machine's load changes from second to second).
        for (int run = 0; run < settings.ThroughputRuns; ++run) {
            plain.push_back(PlainRate(printer, block, total));
            for (std::size_t i = 0; i < drivers.size(); ++i) {
                const std::size_t d = run % 2 == 0 ? i : drivers.size() - 1 - i;
                rates[d].push_back(PortRate(printer, drivers[d].second, folder, block, total));
            }
        }
        const double baseline = testing_support::Median(plain);
        std::printf("  Prints of %3zu KiB (%zu MiB): a Winsock send loop %.1f MB/s\n", blockBytes / 1024,
                    total / (1024 * 1024), baseline);
        for (std::size_t d = 0; d < drivers.size(); ++d) {
            const double rate = testing_support::Median(rates[d]);
            std::printf("    %-22s %.1f MB/s   ratio to the send loop %.3f\n", drivers[d].first.c_str(), rate,
                        rate / baseline);
        }
    }
    return true;
}

// For a count of the system calls from outside (WINEDEBUG=+server): opens port 5, prints
// chunks Prints of 64 KiB (one after the other, or each waited for until it is out: each) and
// waits until they are out.  Run once with 0 chunks and once with some; the difference of the
// counts, divided, is the cost of one chunk.
bool CountRun(FarEnd& printer, const PortDriverApi& api, const std::string& folder, int chunks, bool each)
{
    double openMs = 0;
    const std::int32_t handle = OpenDirect(printer, api, folder, openMs);
    if (handle < 0 || !printer.Sink())
        return false;
    const Bytes block(64 * 1024, 'x');
    for (int i = 0; i < chunks; ++i) {
        api.Print(handle, block.data(), static_cast<std::int32_t>(block.size()));
        if (each)
            WaitFor([&] { return api.OutputBufferCount(handle) == 0; });
    }
    WaitFor([&] { return api.OutputBufferCount(handle) == 0; });
    std::uint64_t count = 0;
    Rate(printer, count);
    api.Close(handle);
    printer.Close();
    return count == block.size() * static_cast<std::size_t>(chunks);
}

}  // namespace

// netport_figures [--short] [BEFORE_NETPORT.dll BEFORE_NETPORTNOESC.dll]
// netport_figures --count|--count-each CHUNKS [PORT_DRIVER.dll]
int main(int argc, char** argv)
{
    int arg = 1;
    const bool quick = argc > arg && std::strcmp(argv[arg], "--short") == 0;
    if (quick)
        ++arg;
    int countChunks = -1;
    const bool countEach = argc > arg + 1 && std::strcmp(argv[arg], "--count-each") == 0;
    if (argc > arg + 1 && (countEach || std::strcmp(argv[arg], "--count") == 0)) {
        countChunks = std::atoi(argv[arg + 1]);
        arg += 2;
    }
    Before before;
    if (countChunks < 0 && argc > arg + 1) {
        before.Net = argv[arg];
        before.NoEscape = argv[arg + 1];
    }
    const Settings settings = quick ? Settings{3, 20, 4, 4, 1} : Settings{21, 100, 20, 64, 9};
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
    if (countChunks >= 0) {
        HMODULE counted = argc > arg ? LoadLibraryA(argv[arg]) : net;
        if (counted == nullptr || !CountRun(printer, ResolvePortDriver(counted, nullptr), folder, countChunks, countEach)) {
            std::fprintf(stderr, "the counted run failed\n");
            return 3;
        }
        return 0;
    }
    std::vector<std::pair<std::string, PortDriverApi>> drivers;
    HMODULE old = before.Given() ? LoadLibraryA(before.Net.c_str()) : nullptr;
    if (before.Given() && old == nullptr) {
        std::fprintf(stderr, "%s does not load\n", before.Net.c_str());
        return 2;
    }
    if (old != nullptr)
        drivers.emplace_back(before.Net, ResolvePortDriver(old, nullptr));
    drivers.emplace_back("NETPORT.DLL", api);
    const bool ok = SlipFigures(printer, folder, settings, before) &&
                    DetectAndReconnectFigures(printer, api, folder, settings) &&
                    ThroughputFigures(printer, drivers, folder, settings);
    if (old != nullptr)
        FreeLibrary(old);
    FreeLibrary(net);
    FreeLibrary(errors);
    if (!ok) {
        std::fprintf(stderr, "a figure could not be measured\n");
        return 3;
    }
    return 0;
}
