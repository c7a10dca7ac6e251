// The printer lock's cost in mutex mode, through the driver's exports, as ratios to figures of
// the same run: an independent thread's PrintingWithRes (the 2.5 KB receipt and the 18-byte
// sample slip) and GetStatus against an empty stdcall call into a DLL and against the same call
// by a task (the lock in queue mode, which makes no system call); then 1 to 32 independent
// threads printing the receipt back to back on one printer, their prints per second against
// one thread's on the free printer.  Given several driver files (renamed copies, for example a
// build before and after a change), it measures them in turns in one process.
//
// Usage: lock_threads_bench [PORT_DRIVER [DRIVER...]]   (benchempty.dll sp298.dll)
#include <windows.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchHost.h"
#include "bench/format/BenchBuffers.h"
#include "tests/support/Timing.h"

namespace {

const std::uint8_t kSampleSlip[] = {0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43,
                                    0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00, 0x1B, 0x39};
constexpr std::size_t kLongSlip = 2560;
constexpr int kRounds = 15;
constexpr int kCalls = 200;
const int kThreadCounts[] = {1, 2, 4, 8, 16, 32};
constexpr int kPrintsPerRun = 16000;  // over all threads of a run
constexpr int kRuns = 3;

struct Call {
    const char* Name;
    std::function<void(const bench::Driver&)> Run;
};

// Item 0 the empty call, item i + 1 driver i: median ns of one call.
std::vector<double> Measure(bench::BenchHost& host, const Call& call)
{
    return host.MeasureBesideEmptyCall(kRounds, kCalls * 10, [&](const bench::Driver& d) {
        return bench::MedianNanoseconds([&] { call.Run(d); }, 3, kCalls);
    });
}

DWORD WINAPI RunBody(void* body)
{
    (*static_cast<const std::function<void()>*>(body))();
    return 0;
}

// Runs body on a new thread, which is no task, and waits for it.
void OnIndependentThread(const std::function<void()>& body)
{
    HANDLE thread = CreateThread(nullptr, 0, RunBody, const_cast<std::function<void()>*>(&body), 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

struct Printing {
    const bench::Driver* Driver;
    const std::string* Slip;
    int Prints;
    HANDLE Go;
};

DWORD WINAPI PrintBackToBack(void* raw)
{
    const Printing& p = *static_cast<const Printing*>(raw);
    WaitForSingleObject(p.Go, INFINITE);
    for (int i = 0; i < p.Prints; ++i)
        p.Driver->Print(p.Driver->Printer, reinterpret_cast<const std::uint8_t*>(p.Slip->data()),
                        static_cast<std::int32_t>(p.Slip->size()));
    return 0;
}

// Prints per second of threads independent threads printing back to back on one printer.
double PrintRate(const bench::Driver& driver, const std::string& slip, int threads)
{
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const Printing printing{&driver, &slip, kPrintsPerRun / threads, go};
    std::vector<HANDLE> handles;
    for (int t = 0; t < threads; ++t)
        handles.push_back(CreateThread(nullptr, 0, PrintBackToBack, const_cast<Printing*>(&printing), 0, nullptr));
    Sleep(20);
    const double start = testing_support::CounterSeconds();
    SetEvent(go);
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
    const double elapsed = testing_support::CounterSeconds() - start;
    for (HANDLE h : handles)
        CloseHandle(h);
    CloseHandle(go);
    return printing.Prints * threads / elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string port = argc > 1 ? argv[1] : "benchempty.dll";
    bench::BenchHost host(port, bench::DriverFilesOf(argc, argv, 2));
    if (const int missing = host.PrepareAsTask())
        return missing;
    std::vector<bench::Driver>& drivers = host.Drivers();
    const std::string receipt = format_bench::MakeReceipt(kLongSlip);

    const Call calls[] = {
        {"print, receipt 2.5 KB",
         [&](const bench::Driver& d) {
             d.Print(d.Printer, reinterpret_cast<const std::uint8_t*>(receipt.data()),
                     static_cast<std::int32_t>(receipt.size()));
         }},
        {"print, sample slip 18 bytes",
         [&](const bench::Driver& d) { d.Print(d.Printer, kSampleSlip, static_cast<std::int32_t>(sizeof kSampleSlip)); }},
        {"GetStatus",
         [&](const bench::Driver& d) {
             StatusRecord record{};
             record.Size = 8;
             d.GetStatus(d.Printer, &record);
         }},
    };
    std::vector<std::vector<double>> byTask, byThread;
    for (const Call& call : calls)
        byTask.push_back(Measure(host, call));
    host.SwitchToMutexMode();
    OnIndependentThread([&] {
        for (const Call& call : calls)
            byThread.push_back(Measure(host, call));
    });

    std::printf("Into %s, median of %d rounds; an independent thread (mutex mode) against an empty stdcall call "
                "into a DLL (%.1f ns) and against a task (queue mode)\n",
                port.c_str(), kRounds, byTask[0][0]);
    std::printf("%-22s %-28s %10s %10s %10s %10s\n", "driver", "call", "task us", "thread us", "x empty", "x task");
    for (std::size_t i = 0; i < drivers.size(); ++i)
        for (std::size_t c = 0; c < byTask.size(); ++c) {
            const double task = byTask[c][i + 1], thread = byThread[c][i + 1];
            std::printf("%-22s %-28s %10.2f %10.2f %10.0f %10.2f\n", drivers[i].File.c_str(), calls[c].Name, task / 1e3,
                        thread / 1e3, thread / byThread[c][0], thread / task);
        }

    // Prints per second of n threads on one printer, per driver; runs interleaved over drivers.
    std::printf("\nIndependent threads printing the receipt back to back on one printer (mutex mode), median of %d runs "
                "of %d prints; ratio to 1 thread of the same driver\n",
                kRuns, kPrintsPerRun);
    std::printf("%-22s %8s %12s %10s\n", "driver", "threads", "prints/s", "x 1 thread");
    std::vector<std::vector<double>> rates(drivers.size());
    for (const int threads : kThreadCounts) {
        const std::vector<double> medians = bench::InterleavedMedians(
            drivers.size(), kRuns, [&](std::size_t d) { return PrintRate(drivers[d], receipt, threads); });
        for (std::size_t d = 0; d < drivers.size(); ++d)
            rates[d].push_back(medians[d]);
    }
    for (std::size_t d = 0; d < drivers.size(); ++d)
        for (std::size_t n = 0; n < rates[d].size(); ++n)
            std::printf("%-22s %8d %12.0f %10.2f\n", drivers[d].File.c_str(), kThreadCounts[n], rates[d][n],
                        rates[d][n] / rates[d][0]);
    return 0;
}
