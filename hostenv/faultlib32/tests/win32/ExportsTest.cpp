// faultlib32.dll as a host finds it: its exports by plain name and ordinal, and what it needs
// at load time.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostenv/common/TextCase.h"
#include "hostenv/faultlib32/tests/win32/DllFixture.h"

namespace faultlib::testing {
namespace {

using ExportsTest = DllTest;

// Looks at the loaded DLL from outside, as the Windows loader and a host see it. One test looks up
// each listed export by name and by ordinal and expects the same address from both; the other
// reads the names of imported libraries out of the module's headers in memory and holds them
// against a short list.
TEST_F(ExportsTest, EveryFunctionByPlainNameAtItsOrdinal)
{
    std::vector<ExportName> all(std::begin(kInterfaceExports), std::end(kInterfaceExports));
    all.insert(all.end(), std::begin(kControlExports), std::end(kControlExports));
    for (const ExportName& e : all) {
        const FARPROC byName = GetProcAddress(Module(), e.Name);
        // MAKEINTRESOURCEA packs the number into a pointer value, which GetProcAddress takes as an
        // ordinal and not as a name.
        const FARPROC byOrdinal = GetProcAddress(Module(), MAKEINTRESOURCEA(e.Ordinal));
        EXPECT_NE(byName, nullptr) << e.Name;
        EXPECT_EQ(byName, byOrdinal) << e.Name << " is not at ordinal " << e.Ordinal;
        EXPECT_EQ(GetProcAddress(Module(), ("_" + std::string(e.Name)).c_str()), nullptr) << e.Name << " decorated";
    }
    // 32-bit stdcall names normally end in @ and the bytes of arguments, which is @0 for a
    // function without any.
    EXPECT_EQ(GetProcAddress(Module(), "GetErrorInfoSize@0"), nullptr) << "stdcall suffix left on an export";
    EXPECT_EQ(GetProcAddress(Module(), MAKEINTRESOURCEA(15)), nullptr) << "no export between the interface and 100";
}

std::vector<std::string> ImportedLibraries(HMODULE module)
{
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    if (imports.VirtualAddress == 0)
        return names;
    for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0;
         ++d) {
        names.push_back(hostenv::LowerCase(reinterpret_cast<const char*>(base + d->Name)));
    }
    return names;
}

// A host ships faultlib32.dll alone: no compiler runtime DLL may have to come with it.
TEST_F(ExportsTest, ImportsWindowsSystemLibrariesOnly)
{
    const std::vector<std::string> allowed = {"kernel32.dll", "msvcrt.dll", "ntdll.dll", "user32.dll",
                                              "advapi32.dll"};
    const std::vector<std::string> imported = ImportedLibraries(Module());
    // An empty list would pass the loop below without checking anything.
    EXPECT_FALSE(imported.empty());
    for (const std::string& name : imported)
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << "imports " << name;
}

}  // namespace
}  // namespace faultlib::testing
