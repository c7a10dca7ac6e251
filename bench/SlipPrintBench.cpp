// End-to-end time of PrintingWithRes through the driver's exports, for the sample slip (18
// bytes) and a 2.5 KB receipt-like slip, as ratios to an empty stdcall function in another DLL
// measured in the same run; the printer's caller a task (the lock in queue mode), then after an
// independent thread has used the printer (mutex mode).  The sample slip's time is also given
// against the time its bytes take on a 9600 bit/s line (10 bits a byte).  Given several driver
// files (renamed copies, for example a build before and after a change), it measures them in
// turns in one process and shows each one's time also as a ratio to the first one's.  A port
// driver with PrintEscapeSeq takes the escape path, one without it the memory path; the empty
// port drivers (benchempty.dll, benchemptynoesc.dll) show the driver's own cost.
//
// Usage: slip_print_bench [PORT_DRIVER [DRIVER...]]   (capture.dll sp298.dll)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchHost.h"
#include "bench/format/BenchBuffers.h"

namespace {

const std::uint8_t kSampleSlip[] = {0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43,
                                    0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00, 0x1B, 0x39};
constexpr double kLineBytes = 22;  // what the sample slip becomes on the line
constexpr std::size_t kLongSlip = 2560;
constexpr int kRounds = 21;
constexpr int kCalls = 200;

}  // namespace

int main(int argc, char** argv)
{
    const std::string port = argc > 1 ? argv[1] : "capture.dll";
    bench::BenchHost host(port, bench::DriverFilesOf(argc, argv, 2));
    if (const int missing = host.PrepareAsTask())
        return missing;
    std::vector<bench::Driver>& drivers = host.Drivers();
    const std::string longSlip = format_bench::MakeReceipt(kLongSlip);

    struct Slip {
        const char* Name;
        const std::uint8_t* Data;
        std::int32_t Size;
    };
    const Slip slips[] = {{"sample slip, 18 bytes", kSampleSlip, static_cast<std::int32_t>(sizeof kSampleSlip)},
                          {"receipt, 2.5 KB", reinterpret_cast<const std::uint8_t*>(longSlip.data()),
                           static_cast<std::int32_t>(longSlip.size())}};
    // Per slip: item 0 the empty call, item i + 1 driver i.
    auto measure = [&](const Slip& slip) {
        return host.MeasureBesideEmptyCall(kRounds, kCalls * 10, [&](const bench::Driver& d) {
            return bench::MedianNanoseconds([&] { d.Print(d.Printer, slip.Data, slip.Size); }, 3, kCalls);
        });
    };
    std::vector<std::vector<double>> queue, mutex;
    for (const Slip& slip : slips)
        queue.push_back(measure(slip));
    host.SwitchToMutexMode();
    for (const Slip& slip : slips)
        mutex.push_back(measure(slip));

    const double line = kLineBytes * 10.0 / 9600.0 * 1e9;
    std::printf("PrintingWithRes into %s, median of %d rounds; ratios to an empty stdcall call into a DLL (%.1f ns) and to %s\n",
                port.c_str(), kRounds, queue[0][0], drivers.front().File.c_str());
    std::printf("%-22s %-24s %-11s %10s %10s %9s\n", "driver", "slip", "lock", "us", "x empty", "x first");
    for (std::size_t i = 0; i < drivers.size(); ++i)
        for (std::size_t s = 0; s < 2; ++s)
            for (const bool inMutex : {false, true}) {
                const std::vector<double>& figures = inMutex ? mutex[s] : queue[s];
                const double ns = figures[i + 1];
                std::printf("%-22s %-24s %-11s %10.2f %10.0f %9.3f\n", drivers[i].File.c_str(), slips[s].Name,
                            inMutex ? "mutex mode" : "queue mode", ns / 1e3, ns / figures[0], ns / figures[1]);
            }
    std::printf("the sample slip's %g bytes on a 9600 bit/s line: %.3f ms; driver time / line time, queue mode:", kLineBytes,
                line / 1e6);
    for (std::size_t i = 0; i < drivers.size(); ++i)
        std::printf(" %s %.5f", drivers[i].File.c_str(), queue[0][i + 1] / line);
    std::printf("\n");
    return 0;
}
