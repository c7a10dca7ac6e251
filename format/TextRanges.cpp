// Finding a table's ranges.
#include "format/TextRanges.h"

#include <algorithm>

#include "format/Commands.h"

namespace format {

namespace {

struct Run {
    int First;
    int Last;
    std::uint8_t Add;
    int Length() const { return Last - First + 1; }
};

tByteRange RangeOf(const Run& run)
{
    return {static_cast<std::uint8_t>(run.First), static_cast<std::uint8_t>(run.Last - run.First), run.Add};
}

tSpreadRange Spread(const tByteRange& range)
{
    tSpreadRange spread;
    spread.Biased.fill(static_cast<std::uint8_t>(range.First ^ 0x80));
    spread.Limit.fill(static_cast<std::uint8_t>(range.Span - 127));
    spread.Add.fill(range.Add);
    return spread;
}

}  // namespace

tRangePlan PlanRanges(const std::array<std::uint8_t, 256>& to)
{
    // What each byte asks for: a change (0: none) added to it, or the table (it is dropped).
    std::array<std::uint8_t, 256> change{};
    std::array<bool, 256> slow{};
    for (int byte = 0; byte < 256; ++byte) {
        slow[byte] = to[byte] == 0;
        change[byte] = static_cast<std::uint8_t>(to[byte] - byte);
    }
    // ESC never reaches the table: it takes the change of its neighbours when they agree, so
    // that it splits no range.
    constexpr int kEscape = command::kEscape;
    slow[kEscape] = false;
    const bool sameAround = !slow[kEscape - 1] && !slow[kEscape + 1] && change[kEscape - 1] == change[kEscape + 1];
    change[kEscape] = sameAround ? change[kEscape - 1] : 0;

    // Runs of one change, the longest first (the lower first among equals).  Each kept run
    // costs the vector path the same, however few bytes it holds: short runs are kept only
    // when every run is, the bytes of the others go through the table.
    std::array<Run, 256> runs{};
    int runCount = 0;
    for (int byte = 0; byte < 256;) {
        if (slow[byte] || change[byte] == 0) {
            ++byte;
            continue;
        }
        int last = byte;
        while (last + 1 < 256 && !slow[last + 1] && change[last + 1] == change[byte])
            ++last;
        runs[runCount++] = {byte, last, change[byte]};
        byte = last + 1;
    }
    std::stable_sort(runs.begin(), runs.begin() + runCount,
                     [](const Run& a, const Run& b) { return a.Length() > b.Length(); });
    constexpr int kShortRun = 4;
    const bool allKept = runCount <= tRangePlan::kMaxMoved;
    tRangePlan plan;
    for (int i = 0; i < runCount; ++i) {
        if (plan.MovedCount < tRangePlan::kMaxMoved && (allKept || runs[i].Length() >= kShortRun)) {
            plan.Moved[plan.MovedCount++] = RangeOf(runs[i]);
            continue;
        }
        for (int byte = runs[i].First; byte <= runs[i].Last; ++byte)
            slow[byte] = true;
    }
    std::sort(plan.Moved.begin(), plan.Moved.begin() + plan.MovedCount,
              [](const tByteRange& a, const tByteRange& b) { return a.First < b.First; });

    // 0 is tested on its own; the other runs of bytes that go through the table: the two nearest join, with the bytes between
    // them, while there are more than kMaxSlow or they are a few bytes apart (each range
    // costs the vector path a test).
    plan.ZeroSlow = slow[0];
    slow[0] = false;
    int slowCount = 0;
    for (int byte = 0; byte < 256;) {
        if (!slow[byte]) {
            ++byte;
            continue;
        }
        int last = byte;
        while (last + 1 < 256 && slow[last + 1])
            ++last;
        runs[slowCount++] = {byte, last, 0};
        byte = last + 1;
    }
    constexpr int kNearGap = 8;
    while (slowCount > 1) {
        int nearest = 0;
        for (int i = 1; i + 1 < slowCount; ++i)
            if (runs[i + 1].First - runs[i].Last < runs[nearest + 1].First - runs[nearest].Last)
                nearest = i;
        if (slowCount <= tRangePlan::kMaxSlow && runs[nearest + 1].First - runs[nearest].Last > kNearGap)
            break;
        runs[nearest].Last = runs[nearest + 1].Last;
        std::copy(runs.begin() + nearest + 2, runs.begin() + slowCount, runs.begin() + nearest + 1);
        --slowCount;
    }
    plan.SlowCount = slowCount;
    for (int i = 0; i < slowCount; ++i) {
        plan.Slow[i] = RangeOf(runs[i]);
        plan.SlowSpread[i] = Spread(plan.Slow[i]);
        plan.Vectorizable = plan.Vectorizable && plan.Slow[i].Span != 255;
    }
    for (int i = 0; i < plan.MovedCount; ++i) {
        plan.MovedSpread[i] = Spread(plan.Moved[i]);
        plan.Vectorizable = plan.Vectorizable && plan.Moved[i].Span != 255;
    }
    plan.ZeroProbe.fill(plan.ZeroSlow ? 0 : command::kEscape);
    return plan;
}

int PlannedTranslation(const tRangePlan& plan, std::uint8_t byte)
{
    if (byte == 0 && plan.ZeroSlow)
        return -1;
    for (int i = 0; i < plan.SlowCount; ++i)
        if (static_cast<std::uint8_t>(byte - plan.Slow[i].First) <= plan.Slow[i].Span)
            return -1;
    for (int i = 0; i < plan.MovedCount; ++i)
        if (static_cast<std::uint8_t>(byte - plan.Moved[i].First) <= plan.Moved[i].Span)
            return static_cast<std::uint8_t>(byte + plan.Moved[i].Add);
    return byte;
}

}  // namespace format
