// How the formatter's cost per byte grows with the buffer, natively and under Wine: Print of
// receipts and of dense input (a command every 4 bytes) on the SP-298 printer as shipped, on
// both output paths, at 4 KB, 64 KB, 1 MB, 4 MB and 16 MB, each size's cost per byte as a
// ratio to the cost per byte at 4 KB, beside a memcpy of each size in the same run (median
// of rounds, each round long enough to be timed well).
//
// Usage: format_growth_bench                 the growth table
//        format_growth_bench --text-paths    receipts and dense input at 4 KB and 1 MB on
//                                            both output paths, through each text path the
//                                            processor has (scalar forced, SSE2, AVX2) and
//                                            the one chosen for it, each against memcpy
//        format_growth_bench --peak PATH     memory or escape: the process's peak memory
//                                            while a fresh printer prints 16 MB of dense
//                                            input once, above what it held before; none:
//                                            the same without the print
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/format/BenchBuffers.h"
#include "bench/format/BenchPrinters.h"
#include "format/TextScan.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kSizes[] = {4096, 64 << 10, 1 << 20, 4 << 20, 16 << 20};
constexpr int kRounds = 7;
constexpr double kRoundSeconds = 0.1;

// What the memcpy copies is read, so that the copy is not left out.
volatile unsigned Sink = 0;

bool PrintOnce(format::TSimplePrinter& printer, const std::string& buffer)
{
    return printer.Print(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::int32_t>(buffer.size()));
}

// One thing timed: a print (or a memcpy) of one size.
struct Timed {
    std::size_t Bytes;
    std::function<void()> Work;
    std::vector<double> Rounds;  // ns per byte of each round

    double Median()
    {
        std::sort(Rounds.begin(), Rounds.end());
        return Rounds[Rounds.size() / 2];
    }
};

// Runs every item for at least kRoundSeconds in each round, the items in turn within a round,
// so that a slow moment of the machine falls on all sizes alike.  The clock is read once per
// batch of calls, each batch at least kBatchSeconds long, so that reading it (a system call
// under Wine) does not weigh on a call of a few nanoseconds.
void TimeInRounds(std::vector<Timed>& items)
{
    constexpr double kBatchSeconds = 20e-6;
    std::vector<std::int64_t> batches;
    for (Timed& item : items) {
        item.Work();  // the printer's room is grown once before timing
        std::int64_t batch = 1;
        for (;;) {
            const Clock::time_point start = Clock::now();
            for (std::int64_t i = 0; i < batch; ++i)
                item.Work();
            if (std::chrono::duration<double>(Clock::now() - start).count() >= kBatchSeconds)
                break;
            batch *= 2;
        }
        batches.push_back(batch);
    }
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t n = 0; n < items.size(); ++n) {
            Timed& item = items[n];
            std::int64_t calls = 0;
            const Clock::time_point start = Clock::now();
            Clock::time_point now = start;
            do {
                for (std::int64_t i = 0; i < batches[n]; ++i)
                    item.Work();
                calls += batches[n];
                now = Clock::now();
            } while (std::chrono::duration<double>(now - start).count() < kRoundSeconds);
            item.Rounds.push_back(std::chrono::duration<double, std::nano>(now - start).count() / double(calls) /
                                  double(item.Bytes));
        }
    }
}

int GrowthTable()
{
    std::printf("cost per byte (ns), median of %d rounds; ratio: against the same at 4 KB\n", kRounds);
    std::printf("%-26s %8s %10s %9s %10s %12s\n", "buffer, path", "size", "ns/byte", "ratio", "memcpy ns", "memcpy/Print");
    for (const bool dense : {false, true}) {
        for (const bool escape : {false, true}) {
            std::vector<std::string> buffers;
            std::vector<std::vector<char>> copies;
            std::vector<std::unique_ptr<format_bench::ShippedPrinter>> printers;
            for (const std::size_t size : kSizes) {
                buffers.push_back(dense ? format_bench::MakeDense(size) : format_bench::MakeReceipt(size));
                copies.emplace_back(size);
                printers.push_back(std::make_unique<format_bench::ShippedPrinter>(escape));
            }
            std::vector<Timed> items;
            for (std::size_t i = 0; i < buffers.size(); ++i) {
                const std::string& buffer = buffers[i];
                format_bench::ShippedPrinter& printer = *printers[i];
                std::vector<char>& copy = copies[i];
                items.push_back({buffer.size(), [&buffer, &printer] { PrintOnce(printer, buffer); }, {}});
                items.push_back({buffer.size(), [&buffer, &copy] {
                                     std::memcpy(copy.data(), buffer.data(), buffer.size());
                                     Sink = Sink + static_cast<unsigned char>(copy[buffer.size() / 2]);
                                 }, {}});
            }
            TimeInRounds(items);
            const double first = items[0].Median();
            for (std::size_t i = 0; i < buffers.size(); ++i) {
                const double print = items[2 * i].Median();
                const double memcpy = items[2 * i + 1].Median();
                const std::string label = std::string(dense ? "dense" : "receipt") + ", " + (escape ? "escape" : "memory");
                std::printf("%-26s %7zuK %10.3f %9.2f %10.4f %12.1f\n", label.c_str(), buffers[i].size() / 1024, print,
                            print / first, memcpy, print / memcpy);
            }
        }
    }
    return 0;
}

// The text paths side by side: within a round every path prints each buffer in turn, beside
// the buffer's memcpy, so that the ratios of one row compare.
int TextPathTable()
{
    std::vector<format::tTextPath> paths;
    for (const format::tTextPath path : format::kTextPaths)
        if (format::TextPathSupported(path))
            paths.push_back(path);
    const format::tTextPath chosen = format::BestTextPath();
    std::printf("memcpy/Print per text path (the chosen one: %s), median of %d rounds\n",
                format::TextPathName(chosen), kRounds);
    std::printf("%-18s %6s %10s", "buffer, path", "size", "memcpy ns");
    for (const format::tTextPath path : paths)
        std::printf(" %8s ns %8s", format::TextPathName(path), "x memcpy");
    std::printf(" %13s\n", "scalar/chosen");
    for (const bool dense : {false, true}) {
        for (const bool escape : {false, true}) {
            for (const std::size_t size : {std::size_t{4096}, std::size_t{1} << 20}) {
                const std::string buffer = dense ? format_bench::MakeDense(size) : format_bench::MakeReceipt(size);
                std::vector<char> copy(size);
                std::vector<std::unique_ptr<format_bench::ShippedPrinter>> printers;
                std::vector<Timed> items;
                items.push_back({size, [&buffer, &copy] {
                                     std::memcpy(copy.data(), buffer.data(), buffer.size());
                                     Sink = Sink + static_cast<unsigned char>(copy[buffer.size() / 2]);
                                 }, {}});
                for (const format::tTextPath path : paths) {
                    printers.push_back(std::make_unique<format_bench::ShippedPrinter>(escape));
                    format_bench::ShippedPrinter& printer = *printers.back();
                    items.push_back({size, [&buffer, &printer, path] {
                                         if (format::TextPathInUse() != path)
                                             format::UseTextPath(path);
                                         PrintOnce(printer, buffer);
                                     }, {}});
                }
                TimeInRounds(items);
                const double memcpy = items[0].Median();
                const std::string label = std::string(dense ? "dense" : "receipt") + ", " + (escape ? "escape" : "memory");
                std::printf("%-18s %5zuK %10.4f", label.c_str(), size / 1024, memcpy);
                double scalar = 0, best = 0;
                for (std::size_t i = 0; i < paths.size(); ++i) {
                    const double print = items[i + 1].Median();
                    std::printf(" %11.3f %8.1f", print, print / memcpy);
                    if (paths[i] == format::tTextPath::Scalar)
                        scalar = print;
                    if (paths[i] == chosen)
                        best = print;
                }
                std::printf(" %13.2f\n", best > 0 ? scalar / best : 0.0);
            }
        }
    }
    format::UseTextPath(chosen);
    return 0;
}

// What the process holds resident now and at most so far: on Linux from its status file, on
// Windows from GetProcessMemoryInfo.  Wine's GetProcessMemoryInfo does not follow the heap,
// so under Wine the figures are not known here (tools/bench.sh measures the peak of the whole
// process from outside, with and without the print).
struct MemoryFigures {
    bool Known;
    double Now;
    double Peak;
};

MemoryFigures ProcessMemory()
{
#ifdef _WIN32
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr)
        return {false, 0, 0};
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return {true, double(counters.WorkingSetSize), double(counters.PeakWorkingSetSize)};
#else
    MemoryFigures figures{false, 0, 0};
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return figures;
    char line[256];
    long rss = -1, hwm = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        long kilobytes = 0;
        if (std::sscanf(line, "VmRSS: %ld", &kilobytes) == 1)
            rss = kilobytes;
        else if (std::sscanf(line, "VmHWM: %ld", &kilobytes) == 1)
            hwm = kilobytes;
    }
    std::fclose(status);
    return {rss >= 0 && hwm >= 0, double(rss) * 1024.0, double(hwm) * 1024.0};
#endif
}

// path: "memory", "escape", or "none" (the buffer and a printer, but no print).
int PeakMemory(const std::string& path)
{
    constexpr std::size_t kSize = 16 << 20;
    const std::string buffer = format_bench::MakeDense(kSize);
    const MemoryFigures before = ProcessMemory();
    {
        format_bench::ShippedPrinter printer(path == "escape");
        if (path != "none")
            PrintOnce(printer, buffer);
    }
    const MemoryFigures after = ProcessMemory();
    if (!before.Known || !after.Known) {
        std::printf("%s: the process's memory is not known here\n", path.c_str());
        return 0;
    }
    // An upper bound: whatever the process held at most, less what it held just before.
    const double grown = after.Peak - before.Now;
    std::printf("%s path, 16 MB of dense input, a fresh printer: peak %.1f MB above the %.1f MB held before (%.2f x the input)\n",
                path.c_str(), grown / 1e6, before.Now / 1e6, grown / double(kSize));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool peak = argc == 3 && std::strcmp(argv[1], "--peak") == 0;
    const std::string path = peak ? argv[2] : "";
    if (peak && (path == "memory" || path == "escape" || path == "none"))
        return PeakMemory(path);
    if (argc == 2 && std::strcmp(argv[1], "--text-paths") == 0)
        return TextPathTable();
    if (argc != 1) {
        std::fprintf(stderr, "usage: format_growth_bench [--text-paths | --peak memory|escape|none]\n");
        return 1;
    }
    return GrowthTable();
}
