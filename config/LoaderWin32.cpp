// Windows: the loader table calls the system.  Only the system calls live here; every
// decision is made by the platform-free callers.
#include <windows.h>

#include "config/Loader.h"
#include "platform/LibrarySearch.h"

// The image base of the module this code is linked into (sp298.dll, or a test library):
// supplied by the linker.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace config {
namespace {

ModuleHandle LoadModule(const char* name, bool* byStandardSearch)
{
    const platform::LoadedLibrary loaded = platform::LoadLibraryByRule(name, &__ImageBase);
    *byStandardSearch = loaded.ByStandardSearch;
    return loaded.Module;
}

ProcAddress FindEntry(ModuleHandle module, const char* name)
{
    // Through void(*)(): the one function pointer type GCC lets any other be cast to.
    return reinterpret_cast<ProcAddress>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool ReleaseModule(ModuleHandle module) { return FreeLibrary(static_cast<HMODULE>(module)) != FALSE; }

std::uint32_t ModuleFileName(ModuleHandle module, char* buffer, std::uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    DWORD n = GetModuleFileNameA(static_cast<HMODULE>(module), buffer, size);
    // Older systems answer size, unterminated, when the name does not fit.
    if (n >= size)
        n = size - 1;
    buffer[n] = '\0';
    return n;
}

ModuleHandle ModuleByName(const char* name) { return GetModuleHandleA(name); }

ModuleHandle OwnInstance() { return &__ImageBase; }

}  // namespace

const LoaderApi& DefaultLoader()
{
    static const LoaderApi system = {LoadModule, FindEntry, ReleaseModule, ModuleFileName, ModuleByName, OwnInstance};
    return system;
}

}  // namespace config
