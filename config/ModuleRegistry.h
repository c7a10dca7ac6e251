// Managed library loading: libraries go through the module registry MODREG.DLL when it is
// there, so that it knows the modules in use, and are loaded and freed directly otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/HostLibraries.h"

namespace config {

// The registry's module and its three entries.  The driver keeps one for the whole process
// (ManagedLibraries()); tests make their own.  Loaded on first use and kept; while its load
// fails every use tries again.  Nothing is released by the destructor: the registry stays
// until Shutdown, and at process exit nothing is freed at all.
class ModuleRegistry {
public:
    constexpr ModuleRegistry() = default;
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // The library's handle, null on failure.  An empty name answers null without touching the
    // registry.  With RegisterDLLs and GetDLLInfo present the library is registered (flags
    // 65534, description as a pstr) and a refusal answers null with no plain load; without
    // them it is loaded plainly.  A registration whose module GetDLLInfo does not tell is
    // given back at once and answers null.
    ModuleHandle Load(std::string_view name, std::string_view description, std::int32_t kind);

    // Gives a library back: through UnRegisterDLL when present, else by plain freeing.  A null
    // handle is passed on unchanged.  True when released.
    bool Free(ModuleHandle module);

    // Frees the registry itself with plain freeing and forgets it; the last step of
    // shut-down, after every managed library was given back.
    void Shutdown();

    ModuleHandle RegistryModule() const { return module_; }

private:
    void EnsureLoaded();
    void UnregisterByName(const std::string& name);

    ModuleHandle module_ = nullptr;
    modreg::RegisterDLLsFn register_ = nullptr;
    modreg::GetDLLInfoFn info_ = nullptr;
    modreg::UnRegisterDLLFn unregister_ = nullptr;
};

}  // namespace config
