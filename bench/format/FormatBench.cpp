// Formatter throughput (native, Google Benchmark): Print of receipt-like buffers and of dense
// input (a command every 4 bytes) through printers whose output only counts bytes, on both
// output paths, each beside a memcpy of the same size in the same run.  Three kinds of
// buffer and printer:
//   kind 0  receipt, the formatter's base translation (every byte as it is)
//   kind 1  receipt, the SP-298 as shipped (code page 1251 to 866, its own command bytes)
//   kind 2  dense input, the SP-298 as shipped
// Sizes 4 KB and 1 MB, each through the scalar text path (forced, as on a processor without
// SSE2) and through the path chosen for this processor (TextScan.h).  After each benchmark one more Print counts its heap allocations (a
// printer that has printed a buffer of the size before).  The summary at the end gives every
// figure as a ratio, the allocations of a print and of a status call through the driver's entry
// points, and the heap a printer holds at most on its second print of 16 MB of dense input.
// How the cost per byte grows up to 16 MB, and the peak memory of a fresh printer's first
// print of 16 MB, are format_growth_bench's (GrowthBench.cpp), which also runs under Wine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/format/BenchBuffers.h"
#include "bench/format/BenchPrinters.h"
#include "bench/format/EntryAllocations.h"
#include "bench/format/HeapCounter.h"
#include "format/TextScan.h"

namespace {

using format_bench::CountingPrinter;
using format_bench::ShippedPrinter;

enum Kind { kBaseReceipt = 0, kShippedReceipt = 1, kShippedDense = 2 };
const char* const kKindNames[] = {"receipt, base translation", "receipt, SP-298 translation", "dense, SP-298"};

constexpr std::int64_t k4K = 4096;
constexpr std::int64_t k1M = 1 << 20;
constexpr std::int64_t k16M = 16 << 20;

const std::string& Buffer(int kind, std::int64_t size)
{
    static std::map<std::pair<int, std::int64_t>, std::string> buffers;
    const bool dense = kind == kShippedDense;
    auto found = buffers.find({dense, size});
    if (found == buffers.end()) {
        const auto bytes = static_cast<std::size_t>(size);
        found = buffers.emplace(std::make_pair(dense, size), dense ? format_bench::MakeDense(bytes)
                                                                   : format_bench::MakeReceipt(bytes)).first;
    }
    return found->second;
}

std::unique_ptr<format::TSimplePrinter> MakePrinter(int kind, bool escape)
{
    if (kind == kBaseReceipt)
        return std::make_unique<CountingPrinter>(escape);
    return std::make_unique<ShippedPrinter>(escape);
}

bool PrintBuffer(format::TSimplePrinter& printer, const std::string& buffer)
{
    return printer.Print(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::int32_t>(buffer.size()));
}

format::tTextPath PathOf(std::int64_t simd) { return simd != 0 ? format::BestTextPath() : format::tTextPath::Scalar; }

// Arguments: kind, escape path (0 or 1), buffer size, text path (0 scalar, 1 chosen).
void BM_Print(benchmark::State& state)
{
    format::UseTextPath(PathOf(state.range(3)));
    const int kind = static_cast<int>(state.range(0));
    const std::string& buffer = Buffer(kind, state.range(2));
    const std::unique_ptr<format::TSimplePrinter> printer = MakePrinter(kind, state.range(1) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrintBuffer(*printer, buffer));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(2));

    const format_bench::HeapCount before = format_bench::CurrentHeapCount();
    PrintBuffer(*printer, buffer);
    const format_bench::HeapCount after = format_bench::CurrentHeapCount();
    state.counters["allocs"] = static_cast<double>(after.Total() - before.Total());
}

void BM_Memcpy(benchmark::State& state)
{
    const std::string& buffer = Buffer(kShippedReceipt, state.range(0));
    std::vector<char> destination(buffer.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), buffer.data(), buffer.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void PrintArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "escape", "size", "simd"});
    for (const std::int64_t escape : {0, 1})
        for (const int kind : {kBaseReceipt, kShippedReceipt, kShippedDense})
            for (const std::int64_t size : {k4K, k1M})
                for (const std::int64_t simd : {0, 1})
                    b->Args({kind, escape, size, simd});
}

BENCHMARK(BM_Memcpy)->Arg(k4K)->Arg(k1M);
BENCHMARK(BM_Print)->Apply(PrintArguments);

// The heap a printer holds at most on its second print of a buffer, above what it held after
// the first: what a printer that keeps its room asks for again.
double SecondPrintHeapPeak(int kind, bool escape, std::int64_t size)
{
    const std::string& buffer = Buffer(kind, size);
    const std::unique_ptr<format::TSimplePrinter> printer = MakePrinter(kind, escape);
    PrintBuffer(*printer, buffer);
    const std::uint64_t held = format_bench::HeapBytes();
    format_bench::ResetHeapPeak();
    PrintBuffer(*printer, buffer);
    return static_cast<double>(format_bench::HeapPeakBytes() - held);
}

// The console report, plus the summary of ratios.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the run.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.str();
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end())
                continue;
            int kind = 0, escape = 0, simd = 0;
            long long size = 0;
            if (std::sscanf(name.c_str(), "BM_Print/kind:%d/escape:%d/size:%lld/simd:%d", &kind, &escape, &size,
                            &simd) == 4) {
                const auto allocs = run.counters.find("allocs");
                Prints[{kind, escape, size, simd}] = {rate->second.value / 1e6,
                                                      allocs != run.counters.end() ? allocs->second.value : -1.0};
            } else if (std::sscanf(name.c_str(), "BM_Memcpy/%lld", &size) == 1) {
                Memcpy[size] = rate->second.value / 1e6;
            }
        }
    }

    void PrintSummary() const
    {
        std::printf("\nsummary (MB = 10^6 bytes; medians; text path: scalar forced, or %s as chosen here)\n",
                    format::TextPathName(format::BestTextPath()));
        std::printf("%-28s %-7s %8s %-6s %10s %11s %9s %8s\n", "buffer and printer", "path", "size", "text", "MB/s",
                    "memcpy/Print", "allocs", "ns/byte");
        for (const auto& [key, print] : Prints) {
            const auto& [kind, escape, size, simd] = key;
            const auto base = Memcpy.find(size);
            const double ratio = base != Memcpy.end() && print.Rate > 0 ? base->second / print.Rate : 0;
            std::printf("%-28s %-7s %8s %-6s %10.1f %11.1f %9.0f %8.3f\n", kKindNames[kind],
                        escape ? "escape" : "memory", SizeName(size).c_str(), format::TextPathName(PathOf(simd)),
                        print.Rate, ratio, print.Allocs, 1e3 / print.Rate);
        }
        format::UseTextPath(format::BestTextPath());
        std::printf("\nheap allocations through the entry points (native), a printer that has printed the buffer before\n");
        for (const int escape : {0, 1}) {
            const format_bench::EntryAllocations counted =
                format_bench::CountEntryAllocations(Buffer(kShippedReceipt, k4K), escape != 0);
            std::printf("%-7s PrintingWithRes of a 4 KB receipt %.0f, GetStatus %.0f\n", escape ? "escape" : "memory",
                        counted.Print, counted.Status);
        }
        std::printf("\nheap held at most on a printer's second print of 16 MB of dense input"
                    " (a fresh printer's first print: format_growth_bench --peak)\n");
        for (const int escape : {0, 1}) {
            const double second = SecondPrintHeapPeak(kShippedDense, escape != 0, k16M);
            std::printf("%-7s second print %8.1f MB (%5.2f x the input)\n", escape ? "escape" : "memory", second / 1e6,
                        second / double(k16M));
        }
    }

private:
    static std::string SizeName(long long size)
    {
        return size >= k1M ? std::to_string(size / k1M) + " MB" : std::to_string(size / 1024) + " KB";
    }

    struct PrintFigures {
        double Rate;
        double Allocs;
    };
    std::map<std::tuple<int, int, long long, int>, PrintFigures> Prints;
    std::map<long long, double> Memcpy;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
