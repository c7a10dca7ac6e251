// The phase lines, the growth per cycle and the verdict of the probe.
#include "tests/leaks/GrowthReport.h"

#include <cstdio>
#include <vector>

namespace leaks {

namespace {

// The buffer holds 47 characters and snprintf cuts off what goes beyond them. The format must have
// exactly one conversion, and it must take a double.
std::string Format(const char* format, double value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Count(std::int64_t value)
{
    return value == kCounterUnknown ? std::string("?") : std::to_string(value);
}

// An unknown count is caught before the division, so the marker value is never printed as a size.
// Otherwise 28365 bytes with "%.1f" give "27.7 KB".
std::string Kilobytes(std::int64_t bytes, const char* format)
{
    return bytes == kCounterUnknown ? std::string("? KB") : Format(format, static_cast<double>(bytes) / 1024.0) + " KB";
}

// The cast makes this a floating-point division, so 570 slots over 190 cycles give "+3.00" and
// slow growth is not rounded away. The divisor must not be zero; DescribeGrowthPerCycle sees to
// that.
std::string PerCycle(std::int64_t total, int cycles, const char* format)
{
    return Format(format, static_cast<double>(total) / cycles);
}

// A counter missing on either side counts as no growth, which keeps the marker value out of the
// subtraction. A real result may be negative when the counter fell.
std::int64_t Difference(std::int64_t first, std::int64_t last)
{
    return first == kCounterUnknown || last == kCounterUnknown ? 0 : last - first;
}

// Only the plus has to be added, since to_string writes the minus itself; zero becomes "+0".
std::string Signed(std::int64_t value)
{
    return (value >= 0 ? "+" : "") + std::to_string(value);
}

}  // namespace

std::string UnknownCounters(const ProcessCounters& counters)
{
    // ProbeRun::Take relies on this table to refuse an incomplete snapshot. A counter without a
    // row here would go unnoticed when it cannot be read, and Difference would then report it as
    // not grown.
    const std::pair<const char*, std::int64_t> all[] = {
        {"tls slots", counters.TlsSlots},         {"handles", counters.Handles},
        {"threads", counters.Threads},            {"modules", counters.Modules},
        {"private memory", counters.PrivateBytes}, {"heap bytes", counters.HeapBytes},
    };
    std::string names;
    for (const auto& [name, value] : all)
        if (value == kCounterUnknown)
            names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

std::string DescribePhase(const std::string& name, int cyclesDone, const ProcessCounters& counters)
{
    char head[64];
    // The fixed widths line up the columns of successive phase lines. A name above 15 characters
    // is not cut by its field but pushes the rest to the right.
    std::snprintf(head, sizeof head, "%-15s cycles %6d", name.c_str(), cyclesDone);
    return std::string(head) + "  tls " + Count(counters.TlsSlots) + "  handles " + Count(counters.Handles) +
           "  threads " + Count(counters.Threads) + "  modules " + Count(counters.Modules) + "  private " +
           Kilobytes(counters.PrivateBytes, "%.0f") + "  heap " + Kilobytes(counters.HeapBytes, "%.1f");
}

Growth GrowthBetween(const ProcessCounters& first, const ProcessCounters& last, int cycles)
{
    Growth growth;
    growth.Cycles = cycles;
    growth.TlsSlots = Difference(first.TlsSlots, last.TlsSlots);
    growth.Handles = Difference(first.Handles, last.Handles);
    growth.Threads = Difference(first.Threads, last.Threads);
    growth.Modules = Difference(first.Modules, last.Modules);
    growth.PrivateBytes = Difference(first.PrivateBytes, last.PrivateBytes);
    growth.HeapBytes = Difference(first.HeapBytes, last.HeapBytes);
    return growth;
}

std::string DescribeGrowthPerCycle(const Growth& growth)
{
    // Zero or negative cycles divide by 1 instead, while the text still shows the number as given.
    const int n = growth.Cycles > 0 ? growth.Cycles : 1;
    // The two memory figures pass n * 1024 as the divisor, which turns bytes into KB and the total
    // into a per-cycle value in one step. With at most 1000000 cycles the product stays within an
    // int.
    return "per cycle after warm-up (" + std::to_string(growth.Cycles) + " cycles): tls " +
           PerCycle(growth.TlsSlots, n, "%+.2f") + "  handles " + PerCycle(growth.Handles, n, "%+.2f") +
           "  threads " + PerCycle(growth.Threads, n, "%+.2f") + "  modules " + PerCycle(growth.Modules, n, "%+.2f") +
           "  private " + PerCycle(growth.PrivateBytes, n * 1024, "%+.1f") + " KB  heap " +
           PerCycle(growth.HeapBytes, n * 1024, "%+.1f") + " KB";
}

Verdict Judge(const Growth& growth, std::int64_t maxMemoryKb, std::int64_t maxHeapKb)
{
    std::vector<std::string> grown;
    if (growth.TlsSlots > 0)
        grown.push_back("tls slots " + Signed(growth.TlsSlots));
    if (growth.Handles > 0)
        grown.push_back("handles " + Signed(growth.Handles));
    if (growth.Threads > 0)
        grown.push_back("threads " + Signed(growth.Threads));
    const std::int64_t memoryKb = growth.PrivateBytes / 1024;
    const std::string memory =
        "private memory " + Signed(memoryKb) + " KB, limit " + std::to_string(maxMemoryKb) + " KB";
    if (growth.PrivateBytes >= maxMemoryKb * 1024)
        grown.push_back(memory);
    if (maxHeapKb > 0 && growth.HeapBytes >= maxHeapKb * 1024) {
        char heap[64];
        std::snprintf(heap, sizeof heap, "heap +%.1f KB, limit %lld KB", static_cast<double>(growth.HeapBytes) / 1024.0,
                      static_cast<long long>(maxHeapKb));
        grown.push_back(heap);
    }

    Verdict verdict;
    verdict.Clean = grown.empty();
    if (verdict.Clean) {
        verdict.Summary = "no growth over " + std::to_string(growth.Cycles) + " cycles after warm-up (" + memory + ")";
        return verdict;
    }
    verdict.Summary = "growth over " + std::to_string(growth.Cycles) + " cycles after warm-up: ";
    for (std::size_t i = 0; i < grown.size(); ++i)
        verdict.Summary += (i == 0 ? "" : ", ") + grown[i];
    return verdict;
}

}  // namespace leaks
