// Cost of GetStatus through the driver's exports as a ratio to an empty stdcall function in
// another DLL, measured in the same run: on an open printer bound to a port of the empty port
// driver, called by a task (the printer's lock in queue mode), then after an independent thread
// has used the printer (the lock in mutex mode, an operating-system mutex; under Wine a
// wineserver round trip for each wait and release), also with two independent threads calling
// at once (wall time per call), and on an invalid handle.  Several driver
// files (renamed copies, for example a build before and after a change) are measured in turns
// in one process, each as a ratio to the empty call and to the first driver.  Run it beside
// the stand-in host libraries (build/win32/tests) or the lean ones (build/win32/tests/lean).
//
// Usage: status_call_bench [DRIVER...]   (sp298.dll)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchHost.h"
#include "hostenv/faultlib32/FaultlibControl.h"

namespace {

constexpr int kRounds = 21;
constexpr int kQueueCalls = 20000;
constexpr int kMutexCalls = 2000;

// Two independent threads call GetStatus on one printer at once, calls times each: the
// median wall time of one call, over 3 such runs.
struct Contender {
    const bench::Driver* Driver;
    int Calls;
};

DWORD WINAPI CallStatus(void* context)
{
    const Contender& c = *static_cast<const Contender*>(context);
    StatusRecord record{};
    for (int i = 0; i < c.Calls; ++i) {
        record.Size = 8;
        c.Driver->GetStatus(c.Driver->Printer, &record);
    }
    return 0;
}

double ContendedStatusCall(const bench::Driver& driver, int calls)
{
    const Contender contender{&driver, calls};
    return bench::MedianNanoseconds(
               [&] {
                   HANDLE threads[2] = {CreateThread(nullptr, 0, CallStatus, const_cast<Contender*>(&contender), 0, nullptr),
                                        CreateThread(nullptr, 0, CallStatus, const_cast<Contender*>(&contender), 0, nullptr)};
                   WaitForMultipleObjects(2, threads, TRUE, INFINITE);
                   CloseHandle(threads[0]);
                   CloseHandle(threads[1]);
               },
               3, 1) /
           (2.0 * calls);
}

double StatusCall(const bench::Driver& driver, std::int32_t handle, int calls)
{
    StatusRecord record{};
    return bench::MedianNanoseconds(
        [&] {
            record.Size = 8;
            driver.GetStatus(handle, &record);
        },
        3, calls);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::BenchHost host("benchempty.dll", bench::DriverFilesOf(argc, argv, 1));
    if (const int missing = host.PrepareAsTask())
        return missing;
    std::vector<bench::Driver>& drivers = host.Drivers();
    // With the stand-in error library, 3654 (invalid handle) is ignored like the trace lines.
    if (const auto setRule = bench::ResolveExport<faultlib::control::SetRuleFn>(GetModuleHandleA("faultlib32.dll"),
                                                                       faultlib::control::kSetRule))
        setRule(3654, faultlib::control::kRuleIgnore);

    const std::vector<double> open = host.MeasureBesideEmptyCall(
        kRounds, kQueueCalls, [](const bench::Driver& d) { return StatusCall(d, d.Printer, kQueueCalls); });
    const std::vector<double> invalid = host.MeasureBesideEmptyCall(
        kRounds, kQueueCalls, [](const bench::Driver& d) { return StatusCall(d, 99, kQueueCalls); });
    host.SwitchToMutexMode();
    const std::vector<double> mutex = host.MeasureBesideEmptyCall(
        kRounds, kMutexCalls, [](const bench::Driver& d) { return StatusCall(d, d.Printer, kMutexCalls); });
    const std::vector<double> contended = host.MeasureBesideEmptyCall(
        kRounds, kMutexCalls, [](const bench::Driver& d) { return ContendedStatusCall(d, kMutexCalls); });

    std::printf("GetStatus, median of %d rounds; ratios to an empty stdcall call into a DLL (%.1f ns) and to %s\n",
                kRounds, open[0], drivers.front().File.c_str());
    std::printf("%-22s %-34s %10s %10s %10s\n", "driver", "call", "ns", "x empty", "x first");
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        struct Row {
            const char* Name;
            const std::vector<double>& Figures;
        };
        for (const Row& row : {Row{"open printer, a task (queue mode)", open}, Row{"invalid handle", invalid},
                               Row{"open printer, mutex mode", mutex},
                               Row{"mutex mode, 2 threads at once", contended}}) {
            const double ns = row.Figures[i + 1];
            std::printf("%-22s %-34s %10.1f %10.1f %10.3f\n", drivers[i].File.c_str(), row.Name, ns, ns / row.Figures[0],
                        ns / row.Figures[1]);
        }
        std::printf("%-22s %-34s %10.1f %10.1f\n", drivers[i].File.c_str(), "mutex mode costs a call", mutex[i + 1] - open[i + 1],
                    (mutex[i + 1] - open[i + 1]) / open[0]);
    }
    return 0;
}
