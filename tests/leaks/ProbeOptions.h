// The command line of leakprobe:
//   leakprobe [--cycles N] [--warmup W] [--max-memory-kb K] [--max-heap-kb H] [--raise] [--resident [--task-host]]
//             driver DLL DEVICE...
//   leakprobe [--cycles N] [--warmup W] [--max-memory-kb K] library DLL
// Options may stand before or after the mode and its arguments.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace leaks {

enum class ProbeMode { Driver, Library };

// Printers the driver mode opens at once: device i goes to port i of the capture port driver.
constexpr std::size_t kMaxProbeDevices = 8;

struct ProbeOptions {
    ProbeMode Mode = ProbeMode::Library;
    std::string Dll;
    std::vector<std::int32_t> Devices;  // driver mode: the device numbers given to InitPrinter, distinct
    bool Raise = false;                 // driver mode: each cycle also makes the driver raise a report
    // Driver mode: faultlib32.dll, TASKLIB32.DLL, CFGSTORE.DLL and MODREG.DLL are loaded once
    // before the first snapshot and kept until the end, as a host environment keeps them; the
    // driver and the port driver it opens are still loaded and freed in every cycle.
    bool Resident = false;
    // Driver mode, with Resident: the probe's thread is a task of the resident task library for
    // the whole run, as a host environment's threads are, and in every cycle it asks for the
    // first printer's status while another thread prints a long buffer on it, so that the task
    // waits for the printer's lock (through the driver's wait thread).
    bool TaskHost = false;
    int Cycles = 100;               // cycles in all, warm-up included
    int Warmup = 10;                // cycles before the measured ones
    std::int64_t MaxMemoryKb = 64;  // committed private memory may grow by less than this after warm-up
    std::int64_t MaxHeapKb = 0;     // the process heap's blocks may grow by less than this (0: not judged)
};

// Exit codes of leakprobe.
enum ProbeExit : int {
    kProbeClean = 0,   // nothing grew after warm-up (memory below its limit)
    kProbeGrowth = 1,  // a counter grew
    kProbeError = 2,   // wrong command line, a library that does not load, a call that failed
};

struct ParsedProbeCommandLine {
    bool Run = false;  // true: probe with Options; false: print Out or Err and exit with ExitCode
    int ExitCode = kProbeError;
    ProbeOptions Options;
    std::string Out;   // the usage after --help
    std::string Err;   // what is wrong, then the usage
};

// Parses argv (argv[0] the program's name).  Limits: 1 <= N <= 1000000, 0 <= W < N,
// 1 <= K <= 1048576; each DEVICE a decimal int32, from 1 to kMaxProbeDevices of them, none
// given twice; --raise and --resident only with driver, --task-host only with --resident.
ParsedProbeCommandLine ParseProbeCommandLine(int argc, const char* const* argv);

// The usage text, ending with a line break.
std::string ProbeUsage();

}  // namespace leaks
