// The four parts of a soak run.  Each reports what it finds to the findings and its figures
// for the summary; each leaves the host loaded with its printers closed.
#pragma once

#include "tests/soak/Findings.h"
#include "tests/soak/Options.h"
#include "tests/soak/Random.h"
#include "tests/soak/SoakHost.h"
#include "tests/soak/Watchdog.h"

namespace soak {

struct PartContext {
    SoakHost& Host;
    const Options& Settings;
    Findings& Found;
    Watchdog& Dog;
    Random& Seeds;   // seeds for the parties' own random sources
    double Seconds;  // the part's share of the run's time
};

// (a) Tasks and threads printing numbered buffers, on one printer and then on four; every
// port's bytes checked: nothing lost, doubled, split or interleaved, each party's order kept.
void RunManyParties(PartContext& context);
// (b) Printer states and failing writes switched between announced rounds while parties print
// and ask for the status; every answer checked against the state of its round.
void RunFailingPorts(PartContext& context);
// (c) InitPrinter/Done cycles, and cycles of loading and freeing the driver with its host
// libraries, with the process's TLS slots, handles, threads and memory counted around them.
void RunCycles(PartContext& context);
// (d) Hostile input: random bytes, a 16 MB buffer, dense commands, odd handles, null data,
// negative lengths, odd status record sizes; each gets its documented answer and the printers
// work afterwards.
void RunHostileInput(PartContext& context);

}  // namespace soak
