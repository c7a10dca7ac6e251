// leakprobe: loads and frees a driver or host library again and again, as hosts do per job or
// per configuration change, and tells whether the process keeps losing TLS slots, handles,
// threads or memory to it.  See ProbeOptions.h for the command line and its exit codes.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/leaks/DriverCycle.h"
#include "tests/leaks/DriverSetup.h"
#include "tests/leaks/LibraryCycle.h"
#include "tests/leaks/ProbeOptions.h"
#include "tests/leaks/ProbeRun.h"
#include "tests/leaks/ResidentLibraries.h"

namespace {

void PrintLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void FailLine(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

leaks::ProbeRun* g_run = nullptr;

// A library that finds no TLS slot (or anything else) left may call abort in the middle of a
// cycle; the run's figures up to there are still shown, then the process ends.
extern "C" void OnAbort(int)
{
    const int code = g_run != nullptr ? g_run->Aborted() : leaks::kProbeError;
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

// "device 0 on capture.dll port 0" or "devices 0, 1 on capture.dll ports 0, 1"
std::string DevicesAndPorts(const std::vector<std::int32_t>& devices)
{
    std::string numbers;
    std::string ports;
    for (std::size_t port = 0; port < devices.size(); ++port) {
        numbers += (port == 0 ? "" : ", ") + std::to_string(devices[port]);
        ports += (port == 0 ? "" : ", ") + std::to_string(port);
    }
    const bool one = devices.size() == 1;
    return std::string(one ? "device " : "devices ") + numbers + " on " + leaks::kProbePortDriver +
           (one ? " port " : " ports ") + ports;
}

std::string Title(const leaks::ProbeOptions& options)
{
    std::string what = options.Mode == leaks::ProbeMode::Driver
                           ? "driver " + options.Dll + " " + DevicesAndPorts(options.Devices) +
                                 (options.Raise ? ", raising" : "") +
                                 (options.Resident ? ", " + leaks::ResidentLibraries::Names() + " kept" : "") +
                                 (options.TaskHost ? ", the probe a task waiting for a printer in use" : "")
                           : "library " + options.Dll;
    return "leakprobe: " + what + ", " + std::to_string(options.Cycles) + " cycles, " +
           std::to_string(options.Warmup) + " of them warm-up, memory limit " + std::to_string(options.MaxMemoryKb) +
           " KB" + (options.MaxHeapKb > 0 ? ", heap limit " + std::to_string(options.MaxHeapKb) + " KB" : "");
}

}  // namespace

int main(int argc, char** argv)
{
    const leaks::ParsedProbeCommandLine parsed = leaks::ParseProbeCommandLine(argc, argv);
    if (!parsed.Run) {
        std::fputs(parsed.Out.c_str(), stdout);
        std::fputs(parsed.Err.c_str(), stderr);
        return parsed.ExitCode;
    }
    const leaks::ProbeOptions& options = parsed.Options;

    leaks::ProbeHooks hooks;
    hooks.Snapshot = leaks::TakeProcessCounters;
    hooks.Print = PrintLine;
    hooks.Fail = FailLine;

    leaks::DriverSetup setup;
    leaks::DriverCycleSettings driver;
    // Loaded after the setup, so that the error library reads the probe's settings; held until
    // main returns, after the last snapshot.
    leaks::ResidentLibraries resident;
    if (options.Mode == leaks::ProbeMode::Driver) {
        std::string failure;
        if (!setup.Prepare(options.Dll, options.Devices, &failure) ||
            (options.Resident && !resident.Load(&failure)) ||
            (options.TaskHost && !resident.AdoptCallingThread(&failure))) {
            FailLine("leakprobe: " + failure);
            return leaks::kProbeError;
        }
        driver.Dll = options.Dll;
        driver.Devices = options.Devices;
        driver.Raise = options.Raise;
        driver.TaskSwitches = resident.SwitchCount();
        driver.ParameterFile = setup.ParameterFile();
        hooks.Cycle = [&driver](std::string* error) { return leaks::RunDriverCycle(driver, error); };
    } else {
        hooks.Cycle = [&options](std::string* error) { return leaks::RunLibraryCycle(options.Dll, error); };
    }
    PrintLine(Title(options));
    leaks::ProbeRun run(options, hooks);
    g_run = &run;
    std::signal(SIGABRT, OnAbort);
    return run.Run();
}
