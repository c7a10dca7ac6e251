// End-to-end time of PrintingWithRes for the sample slip through a driver library into the
// capture port (median of 100 calls per round, median of the rounds), against the time the same
// bytes take on a 9600 bit/s line (10 bits a byte).  Given several driver files (renamed copies,
// for example a build before and after a change), it measures them in turns in one process and
// shows each one's time as a ratio to the first one's.
//
// Usage: slip_print_bench [PORT_DRIVER [DRIVER...]]   (capture.dll sp298.dll)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "abi/sp298.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/ports/capture/CaptureControl.h"

namespace {

template <class Fn>
Fn Find(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const std::uint8_t kSampleSlip[] = {0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43,
                                    0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00, 0x1B, 0x39};
constexpr double kLineBytes = 22;  // what the slip becomes on the line
constexpr int kCallsPerRound = 100;
constexpr int kRounds = 21;

struct Driver {
    std::string File;
    HMODULE Module = nullptr;
    sp298::PrintingWithResFn Print = nullptr;
    sp298::DoneFn Done = nullptr;
    std::int32_t Printer = 0;
    std::vector<double> Rounds;  // median ms per call of each round
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MeasureRound(const Driver& driver, const LARGE_INTEGER& frequency)
{
    std::vector<double> ms;
    for (int i = 0; i < kCallsPerRound; ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        driver.Print(driver.Printer, kSampleSlip, sizeof kSampleSlip);
        QueryPerformanceCounter(&end);
        ms.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                     static_cast<double>(frequency.QuadPart));
    }
    return Median(ms);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* port = argc > 1 ? argv[1] : "capture.dll";
    std::vector<Driver> drivers;
    for (int i = 2; i < argc; ++i)
        drivers.push_back(Driver{argv[i], nullptr, nullptr, nullptr, 0, {}});
    if (drivers.empty())
        drivers.push_back(Driver{"sp298.dll", nullptr, nullptr, nullptr, 0, {}});

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "sp298-bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string file = folder + "\\cfgstore.ini";
    {
        // Each driver file reads its own section; each prints to a port of its own.
        std::ofstream ini(file);
        for (std::size_t i = 0; i < drivers.size(); ++i)
            ini << "[" << drivers[i].File << " 0]\nport = " << port << " " << i << "\n";
    }
    SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());

    HMODULE errors = LoadLibraryA("faultlib32.dll");
    HMODULE capture = LoadLibraryA(port);
    if (errors == nullptr || capture == nullptr) {
        std::fprintf(stderr, "faultlib32.dll or %s does not load\n", port);
        return 2;
    }
    Find<faultlib::control::SetErrorFileFn>(errors, faultlib::control::kSetErrorFile)("");
    // The capture port writes its files into the bench folder; a port without that control
    // writes nothing.
    if (const auto setFolder = Find<capture::control::SetFolderFn>(capture, capture::control::kSetFolder))
        setFolder(folder.c_str());
    for (Driver& driver : drivers) {
        driver.Module = LoadLibraryA(driver.File.c_str());
        if (driver.Module == nullptr) {
            std::fprintf(stderr, "%s does not load (system error %lu)\n", driver.File.c_str(), GetLastError());
            return 2;
        }
        driver.Print = Find<sp298::PrintingWithResFn>(driver.Module, "PrintingWithRes");
        driver.Done = Find<sp298::DoneFn>(driver.Module, "Done");
        driver.Printer = Find<sp298::InitPrinterFn>(driver.Module, "InitPrinter")(0);
        if (driver.Printer < 1) {
            std::fprintf(stderr, "the printer of %s does not open\n", driver.File.c_str());
            return 3;
        }
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int round = 0; round < kRounds; ++round)
        for (Driver& driver : drivers)
            driver.Rounds.push_back(MeasureRound(driver, frequency));

    const double line = kLineBytes * 10.0 / 9600.0 * 1000.0;
    const double first = Median(drivers.front().Rounds);
    std::printf("PrintingWithRes, sample slip into %s, median of %d rounds of %d calls:\n", port, kRounds,
                kCallsPerRound);
    for (const Driver& driver : drivers) {
        const double median = Median(driver.Rounds);
        std::printf("  %-20s %.4f ms  (%.3f x %s; driver time / line time %.4f)\n", driver.File.c_str(), median,
                    median / first, drivers.front().File.c_str(), median / line);
    }
    std::printf("the same %g bytes on a 9600 bit/s line: %.3f ms\n", kLineBytes, line);
    for (Driver& driver : drivers) {
        driver.Done(driver.Printer);
        FreeLibrary(driver.Module);
    }
    FreeLibrary(capture);
    FreeLibrary(errors);
    return 0;
}
