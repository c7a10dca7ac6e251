// A host without Winsock of its own (as slipctl is) that opens, prints to and closes a network
// printer three times, the port driver freed in between: NETPORT.DLL alone, then through
// sp298.dll.  Run by reopen_farend.py, which listens for the printer.  Windows tests only.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "abi/portdriver.h"
#include "abi/sp298.h"

namespace {

constexpr int kRounds = 3;

template <typename Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool WinsockLoaded() { return GetModuleHandleA("ws2_32.dll") != nullptr; }

// The port's threads keep NETPORT.DLL loaded until they have ended: waits (at most 10 s) until
// the library is gone, so that the next round loads it again.
bool PortDriverUnloaded()
{
    for (int waited = 0; waited < 10000; waited += 10) {
        if (GetModuleHandleA("NETPORT.DLL") == nullptr)
            return true;
        Sleep(10);
    }
    std::printf("NETPORT.DLL is still loaded 10 s after it was freed\n");
    return false;
}

// Loads NETPORT.DLL, opens port 0, prints and closes, and frees the library.
bool PortDriverRound(int round)
{
    HMODULE module = LoadLibraryA("NETPORT.DLL");
    if (module == nullptr) {
        std::printf("round %d: NETPORT.DLL not loaded (error %lu)\n", round, GetLastError());
        return false;
    }
    const auto open = Export<portdriver::OpenFn>(module, portdriver::kOpenName);
    const auto print = Export<portdriver::WriteFn>(module, "Print");
    const auto close = Export<portdriver::HandleFn>(module, "Close");
    bool ok = open != nullptr && print != nullptr && close != nullptr;
    if (ok) {
        const std::int32_t handle = open(0, 9600);
        std::printf("round %d: NETPORT.DLL InitPrinter answered %d\n", round, static_cast<int>(handle));
        ok = handle >= 0;
        if (ok) {
            const std::uint8_t bytes[] = {'p', 'o', 'r', 't', '\n'};
            print(handle, bytes, sizeof(bytes));
            close(handle);
        }
    }
    FreeLibrary(module);
    return PortDriverUnloaded() && ok;
}

// Loads sp298.dll, opens device 0 (on NETPORT.DLL port 0), prints, Done, and frees it.
bool DriverRound(int round)
{
    HMODULE module = LoadLibraryA("sp298.dll");
    if (module == nullptr) {
        std::printf("round %d: sp298.dll not loaded (error %lu)\n", round, GetLastError());
        return false;
    }
    const auto init = Export<sp298::InitPrinterFn>(module, "InitPrinter");
    const auto printing = Export<sp298::PrintingWithResFn>(module, "PrintingWithRes");
    const auto done = Export<sp298::DoneFn>(module, "Done");
    bool ok = init != nullptr && printing != nullptr && done != nullptr;
    if (ok) {
        const std::int32_t printer = init(0);
        std::printf("round %d: sp298.dll InitPrinter answered %d\n", round, static_cast<int>(printer));
        ok = printer > 0;
        if (ok) {
            const std::uint8_t text[] = {'s', 'l', 'i', 'p', 0x0D, 0x0A};
            ok = printing(printer, text, sizeof(text)) != 0;
            if (!ok)
                std::printf("round %d: PrintingWithRes answered false\n", round);
            done(printer);
        }
    }
    FreeLibrary(module);
    return PortDriverUnloaded() && ok;
}

}  // namespace

int main()
{
    char port[16] = {};
    char folder[MAX_PATH] = {};
    if (GetEnvironmentVariableA("REOPEN_PRINTER_PORT", port, sizeof(port)) == 0 ||
        GetTempPathA(sizeof(folder), folder) == 0) {
        std::printf("REOPEN_PRINTER_PORT is not set\n");
        return 2;
    }
    const std::string base = std::string(folder) + "netport_reopen_" + std::to_string(GetCurrentProcessId());
    const std::string portFile = base + "_netport.ini";
    const std::string parameters = base + "_cfgstore.ini";
    std::ofstream(portFile) << "[port 0]\naddress = 127.0.0.1:" << port << "\nconnect timeout = 2000\n";
    std::ofstream(parameters) << "[sp298.dll 0]\nport = NETPORT.DLL 0\n";
    SetEnvironmentVariableA("NETPORT_FILE", portFile.c_str());
    SetEnvironmentVariableA("CFGSTORE_FILE", parameters.c_str());

    if (WinsockLoaded()) {
        std::printf("this host must not load Winsock itself\n");
        return 2;
    }
    int failures = 0;
    for (int round = 1; round <= kRounds; ++round)
        failures += PortDriverRound(round) ? 0 : 1;
    for (int round = 1; round <= kRounds; ++round)
        failures += DriverRound(round) ? 0 : 1;
    DeleteFileA(portFile.c_str());
    DeleteFileA(parameters.c_str());
    std::printf(failures == 0 ? "REOPEN PASSED\n" : "REOPEN FAILED: %d rounds\n", failures);
    return failures == 0 ? 0 : 1;
}
