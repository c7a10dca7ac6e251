// The probe's verdict on the growth after the warm-up, the phase and growth lines, and the
// names of counters the system did not report.
#include <gtest/gtest.h>

#include "tests/leaks/GrowthReport.h"

using namespace leaks;

namespace {

// The defaults for heap bytes and modules are the values kStart has, so a row that leaves them out
// shows no growth in either.
ProcessCounters Counters(std::int64_t tls, std::int64_t handles, std::int64_t threads, std::int64_t privateBytes,
                         std::int64_t heapBytes = 1000, std::int64_t modules = 9)
{
    ProcessCounters c;
    c.TlsSlots = tls;
    c.Handles = handles;
    c.Threads = threads;
    c.PrivateBytes = privateBytes;
    c.HeapBytes = heapBytes;
    c.Modules = modules;
    return c;
}

const ProcessCounters kStart = Counters(3, 13, 1, 4 * 1024 * 1024);

struct VerdictRow {
    const char* Name;
    ProcessCounters End;
    // The limit itself already counts as growth: with 64, a gain of 64 KB fails and one byte less
    // passes.
    std::int64_t MaxMemoryKb;
    bool Clean;
    const char* Says;
    // Zero leaves the heap unjudged: the row "heap and modules only" gains 899000 heap bytes under
    // it and still passes.
    std::int64_t MaxHeapKb = 0;
};

// Each End is measured against kStart over 100 cycles. In "everything", 303 - 3 gives tls slots
// +300 and 14 MB - 4 MB gives +10240 KB. In the last row the heap gains 100 * 32 + 1024 = 4224
// bytes, which is 4.125 KB: past the limit of 4 KB and printed as +4.1.
const VerdictRow kVerdicts[] = {
    {"nothing moved", kStart, 64, true, "no growth over 100 cycles after warm-up (private memory +0 KB, limit 64 KB)"},
    {"counters went down", Counters(2, 10, 1, 3 * 1024 * 1024), 64, true, "no growth"},
    {"memory just below the limit", Counters(3, 13, 1, 4 * 1024 * 1024 + 64 * 1024 - 1), 64, true, "no growth"},
    {"memory at the limit", Counters(3, 13, 1, 4 * 1024 * 1024 + 64 * 1024), 64, false,
     "growth over 100 cycles after warm-up: private memory +64 KB, limit 64 KB"},
    {"one TLS slot", Counters(4, 13, 1, 4 * 1024 * 1024), 64, false, "after warm-up: tls slots +1"},
    {"one handle", Counters(3, 14, 1, 4 * 1024 * 1024), 64, false, "after warm-up: handles +1"},
    {"one thread", Counters(3, 13, 2, 4 * 1024 * 1024), 64, false, "after warm-up: threads +1"},
    {"everything", Counters(303, 613, 101, 14 * 1024 * 1024), 64, false,
     "after warm-up: tls slots +300, handles +600, threads +100, private memory +10240 KB, limit 64 KB"},
    // heap bytes and modules are shown, not judged
    {"heap and modules only", Counters(3, 13, 1, 4 * 1024 * 1024, 900000, 12), 64, true, "no growth"},
    // with a heap limit, byte for byte below the memory's 64 KB steps: 32 bytes a cycle show
    {"heap just below its limit", Counters(3, 13, 1, 4 * 1024 * 1024, 1000 + 4 * 1024 - 1), 64, true, "no growth",
     4},
    {"heap at its limit", Counters(3, 13, 1, 4 * 1024 * 1024, 1000 + 100 * 32 + 1024), 64, false,
     "growth over 100 cycles after warm-up: heap +4.1 KB, limit 4 KB", 4},
};

}  // namespace

TEST(GrowthReport, VerdictOnTheGrowthAfterWarmup)
{
    for (const VerdictRow& row : kVerdicts) {
        SCOPED_TRACE(row.Name);
        const Verdict verdict = Judge(GrowthBetween(kStart, row.End, 100), row.MaxMemoryKb, row.MaxHeapKb);
        EXPECT_EQ(verdict.Clean, row.Clean);
        // Says is looked for anywhere in the summary, so a row can give just the part it is about.
        EXPECT_NE(verdict.Summary.find(row.Says), std::string::npos) << verdict.Summary;
    }
}

TEST(GrowthReport, PhaseAndGrowthLines)
{
    // 28369 heap bytes are 27.7 KB after division by 1024 and rounding to one decimal.
    EXPECT_EQ(DescribePhase("before", 0, Counters(3, 13, 1, 3844 * 1024, 28369, 9)),
              "before          cycles      0  tls 3  handles 13  threads 1  modules 9  private 3844 KB  heap 27.7 KB");
    // A default ProcessCounters has kCounterUnknown in every field, which has to print as "?" and
    // not as -1.
    EXPECT_EQ(DescribePhase("end", 200, ProcessCounters{}),
              "end             cycles    200  tls ?  handles ?  threads ?  modules ?  private ? KB  heap ? KB");
    // The totals are chosen to divide evenly by 190 cycles: 573 - 3 = 570 slots make 3.00 a cycle,
    // 1153 - 13 = 1140 handles make 6.00, and the heap's loss of 512 bytes a cycle makes -0.5 KB.
    const ProcessCounters end = Counters(573, 1153, 1, 4 * 1024 * 1024 + 190 * 57 * 1024, 1000 - 190 * 512);
    const Growth growth = GrowthBetween(kStart, end, 190);
    EXPECT_EQ(DescribeGrowthPerCycle(growth),
              "per cycle after warm-up (190 cycles): tls +3.00  handles +6.00  threads +0.00  modules +0.00"
              "  private +57.0 KB  heap -0.5 KB");
}

TEST(GrowthReport, UnknownCountersAreNamed)
{
    EXPECT_EQ(UnknownCounters(kStart), "");
    ProcessCounters some = kStart;
    some.Handles = kCounterUnknown;
    some.HeapBytes = kCounterUnknown;
    EXPECT_EQ(UnknownCounters(some), "handles, heap bytes");
    // With every counter unknown the names come in the report's own order, in which modules stand
    // before private memory, unlike the order of the struct's fields.
    EXPECT_EQ(UnknownCounters(ProcessCounters{}), "tls slots, handles, threads, modules, private memory, heap bytes");
}
