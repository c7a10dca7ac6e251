// The exports of a loaded library resolved by name as the function pointer type the caller
// names: the one typed GetProcAddress of the host libraries' tests, the test hosts, the tools
// and the benches.  Windows code only; header-only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace hostenv::win32 {

// The export of module named name as Fn; null when module is null or has no such export.
template <class Fn>
Fn ResolveExport(HMODULE module, const char* name) noexcept
{
    if (module == nullptr)
        return nullptr;
    // Through void(*)(): the one function pointer type GCC lets any other be cast from.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// fn = the export of module named name (null when there is none); a missing export's name is
// added to *missing when missing is given.  True when it was found.
template <class Fn>
bool ResolveExport(HMODULE module, const char* name, Fn& fn, std::vector<std::string>* missing)
{
    fn = ResolveExport<Fn>(module, name);
    if (fn == nullptr && missing != nullptr)
        missing->push_back(name);
    return fn != nullptr;
}

}  // namespace hostenv::win32
