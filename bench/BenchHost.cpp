// The host of the export benchmarks.
#include "bench/BenchHost.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/ports/capture/CaptureControl.h"
#include "hostenv/tasklib32/TaskControl.h"

namespace bench {

BenchHost::BenchHost(const std::string& portDriver, const std::vector<std::string>& driverFiles)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "sp298-bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string file = folder + "\\cfgstore.ini";
    {
        // Each driver file reads its own section; each prints to a port of its own.
        std::ofstream ini(file);
        for (std::size_t i = 0; i < driverFiles.size(); ++i)
            ini << "[" << driverFiles[i] << " 0]\nport = " << portDriver << " " << i << "\n";
    }
    SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());

    Errors = LoadLibraryA("faultlib32.dll");
    Port = LoadLibraryA(portDriver.c_str());
    Empty = LoadLibraryA("benchempty.dll");
    EmptyCall = Find<void(SP_STDCALL*)(std::int32_t, void*)>(Empty, "EmptyStatus");
    if (Errors == nullptr || Port == nullptr || EmptyCall == nullptr) {
        std::fprintf(stderr, "faultlib32.dll, %s or benchempty.dll does not load\n", portDriver.c_str());
        Fine = false;
        return;
    }
    // No error file: the cost of the driver and the library, not of the disk.
    if (const auto setFile = Find<faultlib::control::SetErrorFileFn>(Errors, faultlib::control::kSetErrorFile))
        setFile("");
    if (const auto setFolder = Find<capture::control::SetFolderFn>(Port, capture::control::kSetFolder))
        setFolder(folder.c_str());
    for (const std::string& name : driverFiles)
        Loaded.push_back(Driver{name, nullptr, nullptr, nullptr, nullptr, 0});
}

BenchHost::~BenchHost()
{
    for (Driver& driver : Loaded) {
        if (driver.Done != nullptr && driver.Printer > 0)
            driver.Done(driver.Printer);
        if (driver.Module != nullptr)
            FreeLibrary(driver.Module);
    }
    if (Adopted)
        if (const auto leave = Find<tasklib::control::TaskLeaveThreadFn>(Tasks, tasklib::control::kTaskLeaveThread))
            leave();
    for (HMODULE module : {Tasks, Empty, Port, Errors})
        if (module != nullptr)
            FreeLibrary(module);
}

void BenchHost::BecomeTask()
{
    if (Tasks == nullptr)
        Tasks = LoadLibraryA("TASKLIB32.DLL");
    if (const auto adopt = Find<tasklib::control::TaskAdoptThreadFn>(Tasks, tasklib::control::kTaskAdoptThread))
        Adopted = adopt("bench") != 0;
}

bool BenchHost::OpenPrinters()
{
    for (Driver& driver : Loaded) {
        driver.Module = LoadLibraryA(driver.File.c_str());
        if (driver.Module == nullptr) {
            std::fprintf(stderr, "%s does not load (system error %lu)\n", driver.File.c_str(), GetLastError());
            return false;
        }
        driver.Print = Find<sp298::PrintingWithResFn>(driver.Module, "PrintingWithRes");
        driver.GetStatus = Find<sp298::GetStatusFn>(driver.Module, "GetStatus");
        driver.Done = Find<sp298::DoneFn>(driver.Module, "Done");
        const auto init = Find<sp298::InitPrinterFn>(driver.Module, "InitPrinter");
        driver.Printer = init != nullptr ? init(0) : 0;
        if (driver.Printer < 1) {
            std::fprintf(stderr, "the printer of %s does not open\n", driver.File.c_str());
            return false;
        }
    }
    return true;
}

namespace {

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
    HANDLE thread = CreateThread(nullptr, 0, StatusOfEveryPrinter, &Loaded, 0, nullptr);
    if (thread != nullptr) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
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
        perCall.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1e9 /
                          static_cast<double>(frequency.QuadPart) / callsPerRound);
    }
    std::sort(perCall.begin(), perCall.end());
    return perCall[perCall.size() / 2];
}

std::vector<double> InterleavedMedians(std::size_t count, int rounds, const std::function<double(std::size_t)>& measure)
{
    std::vector<std::vector<double>> values(count);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < count; ++i)
            values[i].push_back(measure(i));
    std::vector<double> medians;
    for (std::vector<double>& v : values) {
        std::sort(v.begin(), v.end());
        medians.push_back(v[v.size() / 2]);
    }
    return medians;
}

}  // namespace bench
