// A library that a Windows test host loads with LoadLibraryA and whose exports it resolves by
// name with GetProcAddress, as a host does.  Freed by Free, not at the end of the object, so
// that the host decides the order in which its libraries go.  Windows tests only; header-only.
#pragma once

#include <windows.h>

#include "hostenv/common/win32/ExportLookup.h"

namespace testing_support {

using hostenv::win32::ResolveExport;

struct HostModule {
    HMODULE Module = nullptr;

    // LoadLibraryA of fileName; false when it does not load.
    bool LoadModule(const char* fileName)
    {
        Module = LoadLibraryA(fileName);
        return Module != nullptr;
    }
    // FreeLibrary once; nothing when nothing is loaded.
    void Free()
    {
        if (Module != nullptr)
            FreeLibrary(Module);
        Module = nullptr;
    }
    template <class Fn>
    void Resolve(Fn& fn, const char* name) const
    {
        fn = ResolveExport<Fn>(Module, name);
    }
};

}  // namespace testing_support
