// The probe's run with a scripted cycle and scripted snapshots: how many cycles run, which
// snapshots the verdict compares, the exit code when a cycle or a counter fails, and what an
// abort in the middle of a cycle still shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/leaks/ProbeRun.h"

using namespace leaks;

namespace {

// Stands in for the process under test, so that ProbeRun can be driven without loading a library.
// Its hooks count the cycles, fail or abort at a chosen one, and compute each snapshot from the
// number of cycles begun, which makes every expected growth exact. Printed and failure lines are
// collected in Out and Err for the tests to compare. A test sets the fields first, then passes
// Hooks() to a ProbeRun and runs it; a script serves one run, since its counts are not reset.
struct Script {
    int Cycles = 0;
    int FailingCycle = 0;             // 0: none fails
    int AbortingCycle = 0;            // 0: none aborts; else the cycle calls Run->Aborted()
    ProbeRun* Run = nullptr;
    int AbortCode = -1;
    std::int64_t TlsPerCycle = 0;     // what a cycle loses
    std::int64_t TlsInWarmup = 0;     // what each warm-up cycle loses on top
    int Warmup = 0;
    bool UnknownAtEnd = false;
    std::vector<int> SnapshotAfter;   // cycles done at each snapshot
    std::vector<std::string> Out;
    std::vector<std::string> Err;

    // The hooks capture this, so the script must stay in place and outlive the ProbeRun that holds
    // them.
    ProbeHooks Hooks()
    {
        ProbeHooks hooks;
        hooks.Cycle = [this](std::string* error) {
            ++Cycles;
            if (Cycles == AbortingCycle) {
                // Called from inside the cycle, as a real abort would strike, so this cycle is
                // already counted in Cycles but not completed.
                AbortCode = Run->Aborted();
                *error = "aborted";
                return false;
            }
            if (Cycles == FailingCycle) {
                *error = "x.dll does not load (system error 126)";
                return false;
            }
            return true;
        };
        hooks.Snapshot = [this] {
            SnapshotAfter.push_back(Cycles);
            ProcessCounters c;
            // With TlsInWarmup 2 and Warmup 5, the snapshots after 5 and after 20 cycles both give
            // 3 + 2 * 5 = 13, hence no growth. Warmup has to match the one in the options.
            c.TlsSlots = 3 + TlsPerCycle * Cycles + TlsInWarmup * std::min(Cycles, Warmup);
            c.Handles = 13;
            c.Threads = 1;
            c.PrivateBytes = 4 << 20;
            c.HeapBytes = 1000;
            c.Modules = 9;
            // The third snapshot is the one at the end; the current one has already been pushed.
            if (UnknownAtEnd && SnapshotAfter.size() == 3)
                c.Handles = kCounterUnknown;
            return c;
        };
        hooks.Print = [this](const std::string& line) { Out.push_back(line); };
        hooks.Fail = [this](const std::string& line) { Err.push_back(line); };
        return hooks;
    }
};

ProbeOptions Options(int cycles, int warmup)
{
    ProbeOptions options;
    options.Cycles = cycles;
    options.Warmup = warmup;
    return options;
}

}  // namespace

TEST(ProbeRun, SnapshotsBeforeAfterWarmupAndAtTheEnd)
{
    Script script;
    EXPECT_EQ(ProbeRun(Options(20, 5), script.Hooks()).Run(), kProbeClean);
    EXPECT_EQ(script.Cycles, 20);
    EXPECT_EQ(script.SnapshotAfter, (std::vector<int>{0, 5, 20}));
    ASSERT_EQ(script.Out.size(), 5u);
    EXPECT_EQ(script.Out[0].rfind("before          cycles      0", 0), 0u) << script.Out[0];
    EXPECT_EQ(script.Out[1].rfind("after warm-up   cycles      5", 0), 0u) << script.Out[1];
    EXPECT_EQ(script.Out[2].rfind("end             cycles     20", 0), 0u) << script.Out[2];
    EXPECT_EQ(script.Out[3].rfind("per cycle after warm-up (15 cycles): tls +0.00", 0), 0u) << script.Out[3];
    EXPECT_EQ(script.Out[4].rfind("no growth over 15 cycles", 0), 0u) << script.Out[4];
    EXPECT_TRUE(script.Err.empty());
}

TEST(ProbeRun, WhatTheWarmupLosesIsNotCounted)
{
    Script script;
    script.Warmup = 5;
    script.TlsInWarmup = 2;
    EXPECT_EQ(ProbeRun(Options(20, 5), script.Hooks()).Run(), kProbeClean);
}

TEST(ProbeRun, GrowthAfterWarmupExitsOne)
{
    Script script;
    script.TlsPerCycle = 1;
    EXPECT_EQ(ProbeRun(Options(20, 5), script.Hooks()).Run(), kProbeGrowth);
    // One slot a cycle over 20 - 5 = 15 cycles; a baseline taken before the warm-up would give 20.
    EXPECT_NE(script.Out.back().find("tls slots +15"), std::string::npos) << script.Out.back();
}

TEST(ProbeRun, WithoutWarmupTheFirstCycleCounts)
{
    Script script;
    script.TlsPerCycle = 1;
    EXPECT_EQ(ProbeRun(Options(1, 0), script.Hooks()).Run(), kProbeGrowth);
    // Even with no warm-up the second snapshot is taken, at the same point as the first.
    EXPECT_EQ(script.SnapshotAfter, (std::vector<int>{0, 0, 1}));
}

TEST(ProbeRun, AFailingCycleStopsTheRunWithItsNumber)
{
    // Cycle 3 falls in the warm-up and 12 after it; numbering runs on across both.
    for (int failing : {3, 12}) {
        Script script;
        script.FailingCycle = failing;
        EXPECT_EQ(ProbeRun(Options(20, 5), script.Hooks()).Run(), kProbeError);
        EXPECT_EQ(script.Cycles, failing);
        ASSERT_EQ(script.Err.size(), 1u);
        EXPECT_EQ(script.Err[0],
                  "leakprobe: cycle " + std::to_string(failing) + ": x.dll does not load (system error 126)");
    }
}

TEST(ProbeRun, ACounterTheSystemDoesNotReportIsAnError)
{
    Script script;
    script.UnknownAtEnd = true;
    EXPECT_EQ(ProbeRun(Options(20, 5), script.Hooks()).Run(), kProbeError);
    ASSERT_EQ(script.Err.size(), 1u);
    EXPECT_EQ(script.Err[0], "leakprobe: the system did not report handles (at the end)");
}

TEST(ProbeRun, AnAbortShowsTheCountersAndTheGrowthOverTheCyclesDone)
{
    struct Row {
        const char* Name;
        int Aborting;
        std::int64_t TlsPerCycle;
        int Code;
        const char* Growth;  // the growth line, "" for none
    };
    // Slots are counted over the cycles begun but divided by those completed after the baseline.
    // Aborting in cycle 12 at 2 a cycle: (27 - 13) / 6 = 2.33. In cycle 3 the baseline is the
    // first snapshot: (6 - 3) / 2 = 1.50. With no cycle completed there is no rate, and the code
    // is the error one despite the lost slot.
    const Row rows[] = {
        {"after the warm-up, losing", 12, 2, kProbeGrowth, "per cycle after warm-up (6 cycles): tls +2.33"},
        {"during the warm-up, losing", 3, 1, kProbeGrowth, "per cycle after warm-up (2 cycles): tls +1.50"},
        {"after the warm-up, not losing", 12, 0, kProbeError, "per cycle after warm-up (6 cycles): tls +0.00"},
        {"in the first cycle", 1, 1, kProbeError, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Script script;
        script.AbortingCycle = row.Aborting;
        script.TlsPerCycle = row.TlsPerCycle;
        ProbeRun run(Options(20, 5), script.Hooks());
        // Has to be set before Run(), as the aborting cycle calls through this pointer.
        script.Run = &run;
        run.Run();
        EXPECT_EQ(script.AbortCode, row.Code);
        ASSERT_FALSE(script.Err.empty());
        EXPECT_EQ(script.Err[0], "leakprobe: the process aborted during cycle " + std::to_string(row.Aborting));
        const std::string all = [&] {
            std::string joined;
            for (const std::string& line : script.Out)
                joined += line + "\n";
            return joined;
        }();
        if (row.Aborting > 1) {
            // The count is right-aligned in six columns, so 2 takes five spaces of padding and 11
            // takes four.
            EXPECT_NE(all.find("at the abort    cycles " + std::string(row.Aborting - 1 < 10 ? "     " : "    ") +
                               std::to_string(row.Aborting - 1)),
                      std::string::npos)
                << all;
            EXPECT_NE(all.find(row.Growth), std::string::npos) << all;
        } else {
            EXPECT_EQ(all.find("per cycle"), std::string::npos) << all;
        }
    }
}
