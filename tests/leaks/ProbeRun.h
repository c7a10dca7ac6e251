// The probe's run: snapshots before the first cycle, after the warm-up and at the end, a line
// for each, the growth per cycle after the warm-up and the verdict.  A process that aborts in
// the middle of a cycle (a library that finds no TLS slot left calls abort) still gets its
// line and verdict through Aborted.  Platform-free: the cycle, the snapshot and the output are
// handed in.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "tests/leaks/ProbeOptions.h"
#include "tests/leaks/ProcessCounters.h"

namespace leaks {

struct ProbeHooks {
    // One cycle; false with *error saying what failed.
    std::function<bool(std::string* error)> Cycle;
    std::function<ProcessCounters()> Snapshot;
    std::function<void(const std::string& line)> Print;  // standard output, one line each
    std::function<void(const std::string& line)> Fail;   // standard error
};

class ProbeRun {
public:
    ProbeRun(const ProbeOptions& options, ProbeHooks hooks) : options_(options), hooks_(std::move(hooks)) {}

    // Runs options.Cycles cycles and answers the exit code: kProbeClean, kProbeGrowth, or
    // kProbeError when a cycle fails (its number and error go to Fail) or a counter cannot be
    // read.
    int Run();

    // For the process's abort handler, while a cycle is under way: a snapshot now, its line,
    // the growth per cycle from the warm-up snapshot (or the first, during the warm-up) over the
    // cycles done, the verdict, and the exit code: kProbeGrowth when a counter grew, else
    // kProbeError.
    int Aborted();

private:
    bool Take(const char* phase, ProcessCounters* counters);
    bool RunCycles(int from, int to);
    int Conclude(const ProcessCounters& end, int cyclesDone);

    ProbeOptions options_;
    ProbeHooks hooks_;
    ProcessCounters before_;
    ProcessCounters warm_;
    std::atomic<bool> warmTaken_{false};
    std::atomic<int> cycle_{0};  // the cycle under way, 0 before the first
};

}  // namespace leaks
