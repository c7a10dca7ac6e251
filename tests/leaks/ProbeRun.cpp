// The probe's phases and verdict.
#include "tests/leaks/ProbeRun.h"

#include "tests/leaks/GrowthReport.h"

namespace leaks {

// A snapshot with every counter read, or false after telling which were not.
bool ProbeRun::Take(const char* phase, ProcessCounters* counters)
{
    *counters = hooks_.Snapshot();
    const std::string unknown = UnknownCounters(*counters);
    if (unknown.empty())
        return true;
    hooks_.Fail(std::string("leakprobe: the system did not report ") + unknown + " (" + phase + ")");
    return false;
}

bool ProbeRun::RunCycles(int from, int to)
{
    // Both ends are included, and from above to runs nothing: a warm-up of 0 asks for cycles 1 to
    // 0 and succeeds at once.
    for (int cycle = from; cycle <= to; ++cycle) {
        // Stored before the cycle starts, so that Aborted can name the cycle that was interrupted.
        cycle_ = cycle;
        std::string error;
        if (!hooks_.Cycle(&error)) {
            hooks_.Fail("leakprobe: cycle " + std::to_string(cycle) + ": " + error);
            return false;
        }
    }
    return true;
}

int ProbeRun::Conclude(const ProcessCounters& end, int cyclesDone)
{
    const bool warm = warmTaken_;
    const int from = warm ? options_.Warmup : 0;
    const Growth growth = GrowthBetween(warm ? warm_ : before_, end, cyclesDone - from);
    if (growth.Cycles <= 0)
        return kProbeError;
    hooks_.Print(DescribeGrowthPerCycle(growth));
    const Verdict verdict = Judge(growth, options_.MaxMemoryKb, options_.MaxHeapKb);
    hooks_.Print(verdict.Summary);
    return verdict.Clean ? kProbeClean : kProbeGrowth;
}

int ProbeRun::Run()
{
    if (!Take("before the first cycle", &before_))
        return kProbeError;
    hooks_.Print(DescribePhase("before", 0, before_));

    if (!RunCycles(1, options_.Warmup))
        return kProbeError;
    if (!Take("after the warm-up", &warm_))
        return kProbeError;
    // Set only once warm_ is filled and checked, because Aborted may run at a later point and
    // picks its baseline by this flag.
    warmTaken_ = true;
    hooks_.Print(DescribePhase("after warm-up", options_.Warmup, warm_));

    if (!RunCycles(options_.Warmup + 1, options_.Cycles))
        return kProbeError;
    ProcessCounters end;
    if (!Take("at the end", &end))
        return kProbeError;
    hooks_.Print(DescribePhase("end", options_.Cycles, end));
    return Conclude(end, options_.Cycles);
}

int ProbeRun::Aborted()
{
    const int cycle = cycle_;
    hooks_.Fail("leakprobe: the process aborted during cycle " + std::to_string(cycle));
    ProcessCounters now;
    // Zero means that no cycle has begun, so there is nothing to compare.
    if (cycle == 0 || !Take("at the abort", &now))
        return kProbeError;
    // The interrupted cycle does not count as done.
    hooks_.Print(DescribePhase("at the abort", cycle - 1, now));
    const int code = Conclude(now, cycle - 1);
    // An aborted run is not a success even when nothing grew, so a clean verdict becomes
    // kProbeError.
    return code == kProbeGrowth ? kProbeGrowth : kProbeError;
}

}  // namespace leaks
