// The platform loader as the configuration unit uses it: a table of plain functions with the
// meaning of the Windows calls they stand for.  In the DLL the table calls the system
// (LoaderWin32.cpp); native builds have a loader that finds nothing (LoaderPosix.cpp), and
// tests install a scripted one with SetLoader.
#pragma once

#include <cstdint>

#include "config/HostLibraries.h"

namespace config {

// An entry found in a module; cast to its real function type before calling.
using ProcAddress = void (*)();

struct LoaderApi {
    // Loads a library by the search rule (platform/LibrarySearch.h): the module's handle, null
    // when it cannot be loaded, with the system's error as LoadLibraryA leaves it.
    // *byStandardSearch: whether the host's opt-in made the system's standard search find it.
    ModuleHandle (*LoadModule)(const char* name, bool* byStandardSearch);
    // GetProcAddress: the entry, null when the module has none of that name.
    ProcAddress (*FindEntry)(ModuleHandle module, const char* name);
    // FreeLibrary: true when released.
    bool (*ReleaseModule)(ModuleHandle module);
    // GetModuleFileNameA: copies the module's full file name (null: the host executable) into
    // buffer, at most size - 1 characters and a zero; the characters copied, 0 on failure.
    std::uint32_t (*ModuleFileName)(ModuleHandle module, char* buffer, std::uint32_t size);
    // GetModuleHandleA: the handle of a module already loaded, null when there is none.
    ModuleHandle (*ModuleByName)(const char* name);
    // The instance of the module holding the driver's code.
    ModuleHandle (*OwnInstance)();
};

const LoaderApi& Loader();

// Installs another loader (null: back to the built-in one).  Not thread-safe; meant for tests.
void SetLoader(const LoaderApi* loader);

// The built-in loader: the system's on Windows, one that finds nothing in native builds.
const LoaderApi& DefaultLoader();

// The entry `name` of module as a function of type Fn, null when it is missing.
template <typename Fn>
Fn FindEntryAs(ModuleHandle module, const char* name)
{
    return reinterpret_cast<Fn>(Loader().FindEntry(module, name));
}

}  // namespace config
