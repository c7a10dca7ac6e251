// Opens a network port, then on "idle" or "print N" from standard input prints N bytes and
// watches the port until the connection is known lost, the write times out, or a time limit
// passes: the program that deadprinter.py drives against a printer it has cut off.  Windows
// tests only.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"

namespace {

constexpr DWORD kPollMs = 20;

std::string HandleString(const portdriver::testing::PortDriverApi& api, std::int32_t handle)
{
    std::uint8_t buffer[256] = {};
    api.GetHandleString(handle, buffer, 255);
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

}  // namespace

// Usage: silent_printer_probe DLL LIMIT_MS.  Prints "opened", then "noticed MS STATE" or
// "unnoticed MS STATE" (STATE: the handle string), then "report CODE TEXT": what the next Print
// reports after a lost connection, or Close after a write time-out (or nothing).
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: silent_printer_probe DLL LIMIT_MS\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    HMODULE module = LoadLibraryA(argv[1]);
    HMODULE faultlib = GetModuleHandleA("faultlib32.dll");
    if (!module || !faultlib) {
        std::printf("error cannot load %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> missing;
    const auto api = portdriver::testing::ResolvePortDriver(module, &missing);
    const auto faults = portdriver::testing::ResolveFaultlibControl(faultlib, &missing);
    const DWORD limitMs = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    const std::int32_t handle = api.InitPrinter(0, 0);
    if (handle < 0) {
        std::printf("error open answered %d\n", static_cast<int>(handle));
        return 1;
    }
    std::printf("opened\n");
    char line[64] = {};
    if (!std::fgets(line, sizeof(line), stdin))
        return 1;
    long bytes = 0;
    if (std::strncmp(line, "print ", 6) == 0)
        bytes = std::strtol(line + 6, nullptr, 10);
    const DWORD start = GetTickCount();
    if (bytes > 0) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes), 'x');
        api.Print(handle, data.data(), static_cast<std::int32_t>(bytes));
    }
    bool lost = false;
    bool timedOut = false;
    while (GetTickCount() - start < limitMs) {
        lost = HandleString(api, handle).find("connection lost") != std::string::npos;
        timedOut = api.OutputTimeoutHappened(handle) != 0;
        if (lost || timedOut)
            break;
        Sleep(kPollMs);
    }
    std::printf("%s %lu %s\n", lost || timedOut ? "noticed" : "unnoticed",
                static_cast<unsigned long>(GetTickCount() - start), HandleString(api, handle).c_str());
    if (faults.Reset)
        faults.Reset();
    if (lost) {
        const std::uint8_t one = 'y';
        api.Print(handle, &one, 1);
    } else {
        api.Close(handle);
    }
    std::string report;
    std::int32_t code = 0;
    std::uint8_t text[256] = {};
    if (faults.GetReport && faults.GetReport(0, &code, text))
        report = std::to_string(code) + " " + std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    std::printf("report %s\n", report.c_str());
    if (lost)
        api.Close(handle);
    return 0;
}
