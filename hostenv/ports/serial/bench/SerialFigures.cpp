// Bytes per second from SERIAL.DLL through a pseudo-terminal to a far end that only reads
// (farend.py), in Prints of 4, 64 and 256 KiB at 115200 baud, beside plain loops of synchronous
// WriteFile calls on the same COM port (of the Print's size, and of SERIAL.DLL's chunk at that
// speed, what one write of its writer moves), and beside copies of another build of SERIAL.DLL
// named on the command line, all in the same run.  Figures only: nothing is judged.
//
// Run through the tests' farend.py (bench/figures.sh):  serial_figures [OTHER_SERIAL.dll...]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hostenv/common/win32/ExportLookup.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"
#include "hostenv/ports/serial/core/PortSettings.h"
#include "hostenv/ports/serial/tests/win32/FarEnd.h"
#include "tests/support/Timing.h"

using portdriver::testing::Bytes;
using portdriver::testing::PortDriverApi;
using portdriver::testing::ResolvePortDriver;
using serialport::testing::FarEnd;

namespace {

constexpr std::uint32_t kLineSpeed = 115200;
constexpr int kRuns = 3;
const Bytes kMarker = {0x00, 'E', 'N', 'D', 0xFF, 0x00};

// MB/s of total bytes written by write(block) and the marker after them, from the first write
// until the far end has read the marker; 0 when it did not come.
template <class Write>
double Rate(FarEnd& printer, const Bytes& block, std::size_t total, Write write)
{
    std::size_t count = 0;
    bool found = false;
    std::thread drain([&] { found = printer.Drain(kMarker, 120000, count); });
    const double start = testing_support::CounterMilliseconds();
    for (std::size_t sent = 0; sent < total; sent += block.size())
        write(block);
    write(kMarker);
    drain.join();
    const double ms = testing_support::CounterMilliseconds() - start;
    return found && count == total + kMarker.size() ? static_cast<double>(total) / ms / 1000.0 : 0;
}

double PortRate(FarEnd& printer, const PortDriverApi& api, const Bytes& block, std::size_t total)
{
    const std::int32_t handle = api.InitPrinter(static_cast<std::uint32_t>(printer.ComNumber() - 1), kLineSpeed);
    if (handle < 0)
        return 0;
    const double rate = Rate(printer, block, total, [&](const Bytes& bytes) {
        api.Print(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    });
    api.Close(handle);
    return rate;
}

// Each block in writes of up to piece bytes.
double PlainRate(FarEnd& printer, const Bytes& block, std::size_t total, std::size_t piece)
{
    const std::string path = "\\\\.\\COM" + std::to_string(printer.ComNumber());
    const HANDLE port = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return 0;
    const double rate = Rate(printer, block, total, [&](const Bytes& bytes) {
        DWORD written = 0;
        for (std::size_t at = 0; at < bytes.size(); at += written) {
            const DWORD wanted = static_cast<DWORD>(std::min(piece, bytes.size() - at));
            if (!WriteFile(port, bytes.data() + at, wanted, &written, nullptr) ||
                written == 0)
                return;
        }
    });
    CloseHandle(port);
    return rate;
}

}  // namespace

int main(int argc, char** argv)
{
    FarEnd printer;
    if (!printer.Available() || printer.ComNumber() == 0) {
        std::fprintf(stderr, "no far end: %s\n", printer.Problem().c_str());
        return 2;
    }
    SetEnvironmentVariableA("FAULTLIB32_LOG", "");
    HMODULE errors = LoadLibraryA("faultlib32.dll");
    if (errors == nullptr) {
        std::fprintf(stderr, "faultlib32.dll does not load\n");
        return 2;
    }
    hostenv::win32::ResolveExport<faultlib::control::SetErrorFileFn>(errors, faultlib::control::kSetErrorFile)("");
    std::vector<std::pair<std::string, PortDriverApi>> drivers;
    for (int i = 1; i <= argc; ++i) {
        const char* name = i < argc ? argv[i] : "SERIAL.DLL";
        HMODULE module = LoadLibraryA(name);
        if (module == nullptr) {
            std::fprintf(stderr, "%s does not load\n", name);
            return 2;
        }
        drivers.emplace_back(name, ResolvePortDriver(module, nullptr));
    }
    const std::size_t chunk = serialport::WriteTimingFor(kLineSpeed).ChunkBytes;
    std::printf("Bytes per second through a pseudo-terminal (COM%d, %lu baud) to a far end that only reads, "
                "median of %d runs:\n",
                printer.ComNumber(), static_cast<unsigned long>(kLineSpeed), kRuns);
    for (const std::size_t blockBytes : {std::size_t{4 * 1024}, std::size_t{64 * 1024}, std::size_t{256 * 1024}}) {
        const std::size_t total = 4 * 1024 * 1024;
        Bytes block(blockBytes);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>('a' + i % 26);
        std::vector<double> plain;
        std::vector<double> chunked;
        std::vector<std::vector<double>> rates(drivers.size());
        for (int run = 0; run < kRuns; ++run) {
            if (!printer.Reset())
                return 3;
            plain.push_back(PlainRate(printer, block, total, block.size()));
            if (!printer.Reset())
                return 3;
            chunked.push_back(PlainRate(printer, block, total, chunk));
            for (std::size_t d = 0; d < drivers.size(); ++d) {
                if (!printer.Reset())
                    return 3;
                rates[d].push_back(PortRate(printer, drivers[d].second, block, total));
            }
        }
        const double baseline = testing_support::Median(plain);
        const double perChunk = testing_support::Median(chunked);
        std::printf("  Prints of %3zu KiB (%zu MiB): WriteFile in a loop %.2f MB/s, in writes of %zu bytes %.2f MB/s\n",
                    blockBytes / 1024, total / (1024 * 1024), baseline, chunk, perChunk);
        for (std::size_t d = 0; d < drivers.size(); ++d) {
            const double rate = testing_support::Median(rates[d]);
            std::printf("    %-18s %.2f MB/s   ratio to the loop %.3f, to the loop of chunks %.3f\n",
                        drivers[d].first.c_str(), rate, rate / baseline, rate / perChunk);
        }
    }
    return 0;
}
