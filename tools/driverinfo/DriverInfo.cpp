// driverinfo: loads a driver library exactly as a host does and shows what it offers: its
// version resource, its exports with their ordinals, and what InitPrinter answers.
// Usage: driverinfo [DLL] [DEVICE_NUMBER]   (defaults: sp298.dll, 0)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "abi/sp298.h"

namespace {

std::string VersionString(const std::vector<char>& data, const char* name)
{
    struct Translation { WORD Language; WORD CodePage; };
    Translation* translations = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(Translation))
        return std::string();
    char path[128];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translations[0].Language,
                  translations[0].CodePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(data.data(), path, reinterpret_cast<void**>(&value), &size) || value == nullptr)
        return std::string();
    return value;
}

void ShowVersion(const char* file)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(file, 0, size, data.data())) {
        std::printf("  (no version resource)\n");
        return;
    }
    for (const char* name : {"FileDescription", "ProductName", "FileVersion"})
        std::printf("  %-16s %s\n", name, VersionString(data, name).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const char* file = argc > 1 ? argv[1] : "sp298.dll";
    const int device = argc > 2 ? std::atoi(argv[2]) : 0;
    HMODULE driver = LoadLibraryA(file);
    if (driver == nullptr) {
        std::fprintf(stderr, "driverinfo: %s does not load (system error %lu)\n", file, GetLastError());
        return 2;
    }
    char path[MAX_PATH] = {};
    GetModuleFileNameA(driver, path, MAX_PATH);
    std::printf("%s\n", path);
    ShowVersion(path);

    struct Export { const char* Name; int Ordinal; };
    const Export exports[] = {{"Done", 1}, {"OpenDrawer", 2}, {"CancelPrint", 3}, {"PrintingWithRes", 4},
                              {"Printing", 5}, {"GetStatus", 6}, {"InitPrinter", 7}};
    int missing = 0;
    std::printf("exports:\n");
    for (const Export& e : exports) {
        FARPROC byName = GetProcAddress(driver, e.Name);
        FARPROC byOrdinal = GetProcAddress(driver, MAKEINTRESOURCEA(e.Ordinal));
        const bool ok = byName != nullptr && byName == byOrdinal;
        missing += ok ? 0 : 1;
        std::printf("  @%d %-16s %s\n", e.Ordinal, e.Name, ok ? "ok" : "MISSING OR WRONG ORDINAL");
    }
    auto init = reinterpret_cast<sp298::InitPrinterFn>(reinterpret_cast<void*>(GetProcAddress(driver, "InitPrinter")));
    auto done = reinterpret_cast<sp298::DoneFn>(reinterpret_cast<void*>(GetProcAddress(driver, "Done")));
    if (init != nullptr && done != nullptr) {
        const std::int32_t handle = init(device);
        if (handle > 0) {
            std::printf("InitPrinter(%d) opened printer handle %d\n", device, handle);
            done(handle);
        } else {
            std::printf("InitPrinter(%d) answered %d: the printer could not be opened\n", device, handle);
        }
    }
    FreeLibrary(driver);
    return missing == 0 ? 0 : 1;
}
