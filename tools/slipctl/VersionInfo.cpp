// Reading a driver library's version resource and checking its exports' ordinals.  Windows code only.
#include "tools/slipctl/VersionInfo.h"

#include <cstdio>
#include <vector>

#include "abi/sp298.h"

namespace slipctl {

namespace {

// Describes a loaded driver library: its path, three strings from its version resource and a check
// of its exports. DescribeLibrary loads the whole resource into a buffer, and VersionString looks
// up each string there, by way of the first language and code page pair that the resource lists. A
// string that is not found gives an empty text and does not stop the report.
std::string VersionString(const std::vector<char>& data, const char* name)
{
    struct Translation { WORD Language; WORD CodePage; };
    Translation* translations = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(Translation))
        return std::string();
    char path[128];
    // The string table is named by language and code page as four hex digits each: 0x0409 and
    // 0x04B0 give "\StringFileInfo\040904b0\FileVersion".
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translations[0].Language,
                  translations[0].CodePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(data.data(), path, reinterpret_cast<void**>(&value), &size) || value == nullptr)
        return std::string();
    // value points into data, so the text is copied into the returned string.
    return value;
}

}  // namespace

std::string DescribeLibrary(HMODULE module, bool* complete)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string text = std::string(path) + "\n";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    std::vector<char> data(size);
    // A size of 0 ends the test before the second call, so the empty buffer is not used.
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, data.data())) {
        text += "  (no version resource)\n";
    } else {
        for (const char* name : {"FileDescription", "ProductName", "FileVersion"})
            text += std::string("  ") + name + ": " + VersionString(data, name) + "\n";
    }
    struct Export { const char* Name; int Ordinal; };
    const Export exports[] = {{"Done", sp298::kOrdinalDone},
                              {"OpenDrawer", sp298::kOrdinalOpenDrawer},
                              {"CancelPrint", sp298::kOrdinalCancelPrint},
                              {"PrintingWithRes", sp298::kOrdinalPrintingWithRes},
                              {"Printing", sp298::kOrdinalPrinting},
                              {"GetStatus", sp298::kOrdinalGetStatus},
                              {"InitPrinter", sp298::kOrdinalInitPrinter}};
    *complete = true;
    // Only the exports decide *complete; a library without a version resource can still be
    // complete.
    text += "exports:\n";
    for (const Export& e : exports) {
        FARPROC byName = GetProcAddress(module, e.Name);
        // GetProcAddress takes an ordinal in place of the name pointer, which this macro forms.
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(e.Ordinal));
        // Both lookups must lead to the same address. The null test is needed because two failed
        // lookups would also be equal.
        const bool ok = byName != nullptr && byName == byOrdinal;
        *complete = *complete && ok;
        text += "  @" + std::to_string(e.Ordinal) + " " + e.Name + (ok ? "" : "  MISSING OR WRONG ORDINAL") + "\n";
    }
    return text;
}

}  // namespace slipctl
