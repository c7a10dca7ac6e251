// What the benchmarks through the driver's exports share: a host that binds device number 0 of
// each driver file to a port of one port driver, loads the drivers and opens their printers,
// makes the calling thread a task of the task library, switches a printer's lock to mutex mode
// from an independent thread, and times calls, also beside an empty call into another DLL.
// Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "abi/sp298.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "tests/support/Timing.h"

namespace bench {

using hostenv::win32::ResolveExport;

struct Driver {
    std::string File;
    HMODULE Module = nullptr;
    sp298::PrintingWithResFn Print = nullptr;
    sp298::GetStatusFn GetStatus = nullptr;
    sp298::DoneFn Done = nullptr;
    sp298::OpenDrawerFn OpenDrawer = nullptr;
    std::int32_t Printer = 0;
};

class BenchHost {
public:
    // Loads the error library (with its error file off, when it has that control) and the
    // port driver (its capture files in folder, a folder of the temporary folder, when it has
    // that control); writes the parameter file, in the same folder, that binds each driver
    // file's device number 0 to port i of portDriver.  Ok() is false, with a message written,
    // when a library is missing.
    BenchHost(const std::string& portDriver, const std::vector<std::string>& driverFiles,
              const std::string& folder = "sp298-bench");
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    // Loads benchempty.dll for EmptyCall and MeasureBesideEmptyCall; false, with a message
    // written, when it does not load.
    bool LoadEmptyCall();
    // Loads every driver and opens its printer; false, with a message written, when one fails.
    bool OpenPrinters();
    // Makes the calling thread a task of the task library when the library offers that (the
    // stand-in does; a lean library's loading thread already is one).  Call before OpenPrinters
    // so the printers' locks stay in queue mode.
    void BecomeTask();
    // What the figures of a task's calls need, in order: the empty call, the calling thread a
    // task, every printer open.  0, or the benchmark's exit code when something is missing (2:
    // a library or the empty call, 3: a printer), with a message written.
    int PrepareAsTask();
    // Has an independent thread get the status of every printer once, which switches their
    // locks to mutex mode for good.
    void SwitchToMutexMode();
    // Runs, round after round, emptyCalls calls of EmptyCall (item 0) and measureDriver for each
    // driver in turn (item i + 1 is driver i), and answers each item's median nanoseconds per
    // call (measureDriver answers the nanoseconds of one call).
    std::vector<double> MeasureBesideEmptyCall(int rounds, int emptyCalls,
                                               const std::function<double(const Driver&)>& measureDriver);

    std::vector<Driver>& Drivers() { return Loaded; }
    // The port driver, for its controls; the task library (loaded here when it is not yet).
    HMODULE PortDriver() const { return Port; }
    HMODULE TaskLibrary();
    bool Ok() const { return Fine; }
    // An empty stdcall function of two arguments in another DLL (benchempty.dll).
    void(SP_STDCALL* EmptyCall)(std::int32_t, void*) = nullptr;

private:
    bool Fine = true;
    HMODULE Errors = nullptr;
    HMODULE Port = nullptr;
    HMODULE Empty = nullptr;
    HMODULE Tasks = nullptr;
    bool Adopted = false;
    std::vector<Driver> Loaded;
};

using testing_support::Median;

// Median nanoseconds of one call of call(), over rounds of callsPerRound calls.
double MedianNanoseconds(const std::function<void()>& call, int rounds, int callsPerRound);

// Runs measure() for each of count items in turn, round after round, and answers each item's
// median: a slow moment of the machine falls on all items alike.
std::vector<double> InterleavedMedians(std::size_t count, int rounds, const std::function<double(std::size_t)>& measure);

// The driver files a benchmark's command line names from argument first on; sp298.dll when it
// names none.
std::vector<std::string> DriverFilesOf(int argc, char** argv, int first);

}  // namespace bench
