// A library the probe loads with LoadLibraryA, freed when its owner ends.  Windows code only.
#pragma once

#include <windows.h>

#include <string>

#include "hostenv/common/win32/ExportLookup.h"

namespace leaks {

class LoadedLibrary {
public:
    LoadedLibrary() = default;
    ~LoadedLibrary() { Free(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Loads file without the system's error boxes; false with *error naming the file and the
    // system error when it does not load.
    bool Load(const std::string& file, std::string* error);
    // FreeLibrary once; nothing when nothing is held.
    void Free() noexcept;

    // The export name as Fn; null with *error naming it when the library lacks it.
    template <class Fn>
    bool Resolve(const char* name, Fn* fn, std::string* error) const
    {
        *fn = hostenv::win32::ResolveExport<Fn>(module_, name);
        if (*fn == nullptr)
            *error = file_ + " has no export " + name;
        return *fn != nullptr;
    }

private:
    HMODULE module_ = nullptr;
    std::string file_;
};

}  // namespace leaks
