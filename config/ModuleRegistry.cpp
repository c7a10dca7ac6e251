// Managed library loading through the module registry, or plainly without it.
#include "config/ModuleRegistry.h"

#include <string>

#include "abi/PString.h"
#include "config/Loader.h"

namespace config {

void ModuleRegistry::EnsureLoaded()
{
    if (module_ != nullptr)
        return;
    module_ = Loader().LoadModule(kModuleRegistryName);
    // Looked up also after a failed load, with the null handle; whatever comes back is used.
    register_ = FindEntryAs<RegisterDLLsFn>(module_, kRegisterDLLsName);
    info_ = FindEntryAs<GetDLLInfoFn>(module_, kGetDLLInfoName);
    unregister_ = FindEntryAs<UnRegisterDLLFn>(module_, kUnRegisterDLLName);
}

ModuleHandle ModuleRegistry::Load(std::string_view name, std::string_view description, std::int32_t kind)
{
    if (name.empty())
        return nullptr;
    EnsureLoaded();
    const std::string nameText(name);
    if (register_ == nullptr || info_ == nullptr)
        return Loader().LoadModule(nameText.c_str());

    const PString descriptionText(description);
    std::int32_t registration = 0;
    const std::int32_t result =
        register_(nameText.c_str(), kind, kRegisterFlags, 0, &registration, 0, descriptionText.Bytes);
    if (result < 1)
        return nullptr;
    const DllInfoHead* record = info_(registration);
    return record != nullptr ? record->Module : nullptr;
}

bool ModuleRegistry::Free(ModuleHandle module)
{
    EnsureLoaded();
    if (unregister_ != nullptr)
        return FromBool8(unregister_(module));
    return Loader().ReleaseModule(module);
}

void ModuleRegistry::Shutdown()
{
    if (module_ != nullptr)
        Loader().ReleaseModule(module_);
    module_ = nullptr;
    register_ = nullptr;
    info_ = nullptr;
    unregister_ = nullptr;
}

}  // namespace config
