// End-to-end time of PrintingWithRes for the sample slip through sp298.dll into the capture
// port (median of 100 calls), against the time the same bytes take on a 9600 bit/s line
// (10 bits a byte).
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

}  // namespace

int main(int argc, char** argv)
{
    const char* port = argc > 1 ? argv[1] : "capture.dll";
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "sp298-bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string file = folder + "\\cfgstore.ini";
    std::ofstream(file) << "[sp298.dll 0]\nport = " << port << " 0\n";
    SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());

    HMODULE errors = LoadLibraryA("faultlib32.dll");
    HMODULE capture = LoadLibraryA(port);
    HMODULE driver = LoadLibraryA("sp298.dll");
    if (errors == nullptr || capture == nullptr || driver == nullptr) {
        std::fprintf(stderr, "a library does not load\n");
        return 2;
    }
    Find<faultlib::control::SetErrorFileFn>(errors, faultlib::control::kSetErrorFile)("");
    Find<capture::control::SetFolderFn>(capture, capture::control::kSetFolder)(folder.c_str());
    auto init = Find<sp298::InitPrinterFn>(driver, "InitPrinter");
    auto print = Find<sp298::PrintingWithResFn>(driver, "PrintingWithRes");
    auto done = Find<sp298::DoneFn>(driver, "Done");
    const std::int32_t printer = init(0);
    if (printer < 1) {
        std::fprintf(stderr, "the printer does not open\n");
        return 3;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        print(printer, kSampleSlip, sizeof kSampleSlip);
        QueryPerformanceCounter(&end);
        ms.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart));
    }
    done(printer);
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double line = kLineBytes * 10.0 / 9600.0 * 1000.0;
    std::printf("PrintingWithRes, sample slip into %s: median %.3f ms of 100 calls\n", port, median);
    std::printf("the same %g bytes on a 9600 bit/s line:      %.3f ms\n", kLineBytes, line);
    std::printf("driver time / line time:                    %.4f\n", median / line);
    FreeLibrary(driver);
    FreeLibrary(capture);
    FreeLibrary(errors);
    return 0;
}
