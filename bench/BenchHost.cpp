// The host of the export benchmarks.
#include "bench/BenchHost.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/ports/capture/CaptureControl.h"
#include "hostenv/tasklib32/TaskControl.h"

namespace bench {

// Drivers are not loaded here, only named in Loaded; OpenPrinters loads them later, after the
// parameter file and its environment variable are in place. When a library is missing the
// constructor returns early with Loaded empty, and the destructor frees whichever library did
// load.
BenchHost::BenchHost(const std::string& portDriver, const std::vector<std::string>& driverFiles,
                     const std::string& folder)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string path = std::string(temp) + folder;
    CreateDirectoryA(path.c_str(), nullptr);
    const std::string file = path + "\\cfgstore.ini";
    {
        // Each driver file reads its own section; each prints to a port of its own.
        std::ofstream ini(file);
        // For two driver files, the second gets the section "[name 0]" with its port line ending
        // in 1. The enclosing block closes the stream, so the file is complete on disk before
        // anything later reads it.
        for (std::size_t i = 0; i < driverFiles.size(); ++i)
            ini << "[" << driverFiles[i] << " 0]\nport = " << portDriver << " " << i << "\n";
    }
    SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());

    Errors = LoadLibraryA("faultlib32.dll");
    Port = LoadLibraryA(portDriver.c_str());
    if (Errors == nullptr || Port == nullptr) {
        std::fprintf(stderr, "faultlib32.dll or %s does not load\n", portDriver.c_str());
        Fine = false;
        return;
    }
    // No error file: the cost of the driver and the library, not of the disk.
    if (const auto setFile = ResolveExport<faultlib::control::SetErrorFileFn>(Errors, faultlib::control::kSetErrorFile))
        setFile("");
    if (const auto setFolder = ResolveExport<capture::control::SetFolderFn>(Port, capture::control::kSetFolder))
        setFolder(path.c_str());
    for (const std::string& name : driverFiles) {
        Loaded.emplace_back();
        Loaded.back().File = name;
    }
}

// Teardown runs in reverse of use. Done is called while its module is still mapped, drivers go
// before the port driver and error library, and the thread leaves the task library only after the
// printers are closed. A Printer of 0 or below was never opened, so it gets no Done.
BenchHost::~BenchHost()
{
    for (Driver& driver : Loaded) {
        if (driver.Done != nullptr && driver.Printer > 0)
            driver.Done(driver.Printer);
        if (driver.Module != nullptr)
            FreeLibrary(driver.Module);
    }
    if (Adopted)
        if (const auto leave = ResolveExport<tasklib::control::TaskLeaveThreadFn>(Tasks, tasklib::control::kTaskLeaveThread))
            leave();
    for (HMODULE module : {Tasks, Empty, Port, Errors})
        if (module != nullptr)
            FreeLibrary(module);
}

HMODULE BenchHost::TaskLibrary()
{
    if (Tasks == nullptr)
        Tasks = LoadLibraryA("TASKLIB32.DLL");
    return Tasks;
}

void BenchHost::BecomeTask()
{
    if (const auto adopt = ResolveExport<tasklib::control::TaskAdoptThreadFn>(TaskLibrary(), tasklib::control::kTaskAdoptThread))
        Adopted = adopt("bench") != 0;
}

bool BenchHost::LoadEmptyCall()
{
    // A repeated call reuses the module, so the load count stays at one and matches the single
    // FreeLibrary in the destructor.
    if (Empty == nullptr)
        Empty = LoadLibraryA("benchempty.dll");
    EmptyCall = ResolveExport<void(SP_STDCALL*)(std::int32_t, void*)>(Empty, "EmptyStatus");
    if (EmptyCall == nullptr)
        std::fprintf(stderr, "benchempty.dll does not load\n");
    return EmptyCall != nullptr;
}

// Stops at the first failure; later drivers keep their null Module and zero Printer, which the
// destructor skips.
bool BenchHost::OpenPrinters()
{
    for (Driver& driver : Loaded) {
        driver.Module = LoadLibraryA(driver.File.c_str());
        if (driver.Module == nullptr) {
            std::fprintf(stderr, "%s does not load (system error %lu)\n", driver.File.c_str(), GetLastError());
            return false;
        }
        driver.Print = ResolveExport<sp298::PrintingWithResFn>(driver.Module, "PrintingWithRes");
        driver.GetStatus = ResolveExport<sp298::GetStatusFn>(driver.Module, "GetStatus");
        driver.Done = ResolveExport<sp298::DoneFn>(driver.Module, "Done");
        driver.OpenDrawer = ResolveExport<sp298::OpenDrawerFn>(driver.Module, "OpenDrawer");
        const auto init = ResolveExport<sp298::InitPrinterFn>(driver.Module, "InitPrinter");
        // A missing InitPrinter export becomes 0, so it ends in the same failure branch as a
        // refused open.
        driver.Printer = init != nullptr ? init(0) : 0;
        if (driver.Printer < 1) {
            std::fprintf(stderr, "the printer of %s does not open\n", driver.File.c_str());
            return false;
        }
    }
    return true;
}

namespace {

// Calls GetStatus unconditionally, so OpenPrinters must have succeeded first. Size is set to 8,
// the size of StatusRecord, before the call.
DWORD WINAPI StatusOfEveryPrinter(void* context)
{
    for (Driver& driver : *static_cast<std::vector<Driver>*>(context)) {
        StatusRecord record{};
        record.Size = 8;
        driver.GetStatus(driver.Printer, &record);
    }
    return 0;
}

}  // namespace

void BenchHost::SwitchToMutexMode()
{
    // The new thread is never adopted as a task. Waiting for it keeps Loaded from being used by
    // two threads at once.
    HANDLE thread = CreateThread(nullptr, 0, StatusOfEveryPrinter, &Loaded, 0, nullptr);
    if (thread != nullptr) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

std::vector<double> BenchHost::MeasureBesideEmptyCall(int rounds, int emptyCalls,
                                                     const std::function<double(const Driver&)>& measureDriver)
{
    StatusRecord scratch{};
    return InterleavedMedians(Loaded.size() + 1, rounds, [&](std::size_t item) {
        // The empty call takes a handle and a record pointer like GetStatus, so its cost is
        // comparable. With 5 rounds and 1000 emptyCalls it runs 5 * 3 * 1000 = 15000 times.
        if (item == 0)
            return MedianNanoseconds([&] { EmptyCall(99, &scratch); }, 3, emptyCalls);
        return measureDriver(Loaded[item - 1]);
    });
}

double MedianNanoseconds(const std::function<void()>& call, int rounds, int callsPerRound)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> perCall;
    for (int r = 0; r < rounds; ++r) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int i = 0; i < callsPerRound; ++i)
            call();
        QueryPerformanceCounter(&end);
        // Ticks become nanoseconds per call: 10000 ticks at 10 MHz are 1000000 ns, or 1000 ns each
        // over 1000 calls. callsPerRound is a divisor and must be positive.
        perCall.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1e9 /
                          static_cast<double>(frequency.QuadPart) / callsPerRound);
    }
    return Median(std::move(perCall));
}

std::vector<double> InterleavedMedians(std::size_t count, int rounds, const std::function<double(std::size_t)>& measure)
{
    std::vector<std::vector<double>> values(count);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < count; ++i)
            values[i].push_back(measure(i));
    std::vector<double> medians;
    for (std::vector<double>& v : values)
        medians.push_back(Median(std::move(v)));
    return medians;
}

int BenchHost::PrepareAsTask()
{
    // Ok() comes first because after a failed constructor Loaded is empty, and OpenPrinters would
    // report success without opening a printer.
    if (!Ok() || !LoadEmptyCall())
        return 2;
    BecomeTask();
    return OpenPrinters() ? 0 : 3;
}

std::vector<std::string> DriverFilesOf(int argc, char** argv, int first)
{
    // The min keeps the range valid when there are fewer arguments than first: argc 1 with first 2
    // gives an empty range, hence the default, while argc 4 gives argv[2] and argv[3].
    std::vector<std::string> files(argv + std::min(argc, first), argv + argc);
    if (files.empty())
        files.push_back("sp298.dll");
    return files;
}

}  // namespace bench
