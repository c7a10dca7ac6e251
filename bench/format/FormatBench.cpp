// Formatter throughput: Print of a 4 KB receipt and of a 1 MB buffer through a printer whose
// output only counts bytes, on both output paths, each beside a memcpy of the same size in the
// same run; and the heap allocations of one Print.  Ends with a summary of the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/format/HeapCounter.h"
#include "bench/format/Receipt.h"
#include "format/SimplePrinter.h"

namespace {

class CountingPrinter : public format::TSimplePrinter {
public:
    explicit CountingPrinter(bool escape) : Escape(escape) {}

    bool UsesEscapeOutput() const override { return Escape; }
    bool OutputBytes(const std::uint8_t*, std::int32_t length) override
    {
        Bytes += length;
        return true;
    }
    bool OutputEscape(const std::uint8_t*, std::int32_t length, std::int32_t) override
    {
        Bytes += length;
        return true;
    }
    void Delay(std::int32_t) override {}

    std::int64_t Bytes = 0;

private:
    bool Escape;
};

const std::string& Buffer(std::size_t size)
{
    static std::map<std::size_t, std::string> buffers;
    auto found = buffers.find(size);
    if (found == buffers.end())
        found = buffers.emplace(size, format_bench::MakeReceipt(size)).first;
    return found->second;
}

bool PrintBuffer(CountingPrinter& printer, const std::string& buffer)
{
    return printer.Print(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::int32_t>(buffer.size()));
}

// Arguments: buffer size, escape path (0 or 1).
void BM_Print(benchmark::State& state)
{
    const std::string& buffer = Buffer(static_cast<std::size_t>(state.range(0)));
    CountingPrinter printer(state.range(1) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrintBuffer(printer, buffer));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));

    const format_bench::HeapCount before = format_bench::CurrentHeapCount();
    printer.Bytes = 0;
    PrintBuffer(printer, buffer);
    const format_bench::HeapCount after = format_bench::CurrentHeapCount();
    state.counters["allocs"] = static_cast<double>(after.Total() - before.Total());
    state.counters["new"] = static_cast<double>(after.NewCalls - before.NewCalls);
    state.counters["malloc"] = static_cast<double>(after.MallocCalls - before.MallocCalls);
    state.counters["out_bytes"] = static_cast<double>(printer.Bytes);
}

void BM_Memcpy(benchmark::State& state)
{
    const std::string& buffer = Buffer(static_cast<std::size_t>(state.range(0)));
    std::vector<char> destination(buffer.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), buffer.data(), buffer.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

constexpr std::int64_t k4K = 4096;
constexpr std::int64_t k1M = 1 << 20;

BENCHMARK(BM_Memcpy)->Arg(k4K)->Arg(k1M);
BENCHMARK(BM_Print)->ArgNames({"size", "escape"})->Args({k4K, 0})->Args({k4K, 1})->Args({k1M, 0})->Args({k1M, 1});

// The console report, plus a summary of each Print run against the memcpy of its size.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the mean stands for the run.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")
                continue;
            const std::string name = run.run_name.str();
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end())
                Rates[name] = rate->second.value / 1e6;
            const auto allocs = run.counters.find("allocs");
            if (allocs != run.counters.end())
                Allocs[name] = allocs->second.value;
        }
    }

    void PrintSummary() const
    {
        std::printf("\nsummary (MB = 10^6 bytes)\n");
        for (const auto& [name, mbps] : Rates) {
            if (name.rfind("BM_Print", 0) != 0)
                continue;
            const bool big = name.find("size:" + std::to_string(k1M)) != std::string::npos;
            const std::string baseline = "BM_Memcpy/" + std::to_string(big ? k1M : k4K);
            const auto base = Rates.find(baseline);
            const double ratio = base != Rates.end() && mbps > 0 ? base->second / mbps : 0;
            const auto allocs = Allocs.find(name);
            std::printf("%-34s %9.1f MB/s  memcpy %9.1f MB/s  memcpy/Print %6.1f  allocations per Print %.0f\n",
                        name.c_str(), mbps, base != Rates.end() ? base->second : 0.0, ratio,
                        allocs != Allocs.end() ? allocs->second : -1.0);
        }
    }

private:
    std::map<std::string, double> Rates;
    std::map<std::string, double> Allocs;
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
