// Managed library loading through the module registry, or plainly without it.  Every call into
// the registry and every load or release (which runs the library's own entry code) is guarded.
#include "config/ModuleRegistry.h"

#include <string>

#include "abi/PString.h"
#include "config/Loader.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ForeignCall.h"
#include "platform/Platform.h"

namespace config {
namespace {

using diagnostics::Foreign;

// A library the system's standard search found (the host opted in) is named in a notice, so
// that a person can see which file runs in the host.  Should the notice raise, the library goes
// back before the exception continues: nobody would hold its handle.
void NoteStandardSearch(const char* name, ModuleHandle module)
{
    char file[kFileNameBufferSize] = {};
    Loader().ModuleFileName(module, file, sizeof file);
    diagnostics::PendingFault fault;
    fault.Run([&] {
        diagnostics::ReportErrorFmt(diagnostics::kStandardSearchNoticeCode, "Host DLL %s loaded by the standard search from %s",
                                    diagnostics::FmtArgs().Str(name).Str(file));
    });
    if (fault.Raised())
        fault.Run([&] { Foreign([&] { return Loader().ReleaseModule(module); }); });
    fault.Finish();
}

ModuleHandle LoadPlainly(const char* name)
{
    bool byStandardSearch = false;
    const ModuleHandle module = Foreign([&] { return Loader().LoadModule(name, &byStandardSearch); });
    if (module != nullptr && byStandardSearch)
        NoteStandardSearch(name, module);
    return module;
}

bool ReleasePlainly(ModuleHandle module) { return Foreign([&] { return Loader().ReleaseModule(module); }); }

}  // namespace

void ModuleRegistry::EnsureLoaded()
{
    if (module_ != nullptr)
        return;
    module_ = LoadPlainly(modreg::kLibraryName);
    // Looked up also after a failed load, with the null handle; whatever comes back is used.
    register_ = FindEntryAs<modreg::RegisterDLLsFn>(module_, modreg::kRegisterDLLsName);
    info_ = FindEntryAs<modreg::GetDLLInfoFn>(module_, modreg::kGetDLLInfoName);
    unregister_ = FindEntryAs<modreg::UnRegisterDLLFn>(module_, modreg::kUnRegisterDLLName);
}

// A registration whose module the registry does not tell (GetDLLInfo answers null, or raises)
// is given back by the module the process has loaded under that name, so no library stays
// loaded without a handle to free it.  The system's last error stays the registry's, which the
// caller's report of the failed load names.
void ModuleRegistry::UnregisterByName(const std::string& name)
{
    const std::uint32_t loadError = platform::LastSystemError();
    const ModuleHandle loaded = Loader().ModuleByName(name.c_str());
    if (loaded != nullptr && unregister_ != nullptr)
        Foreign([&] { return unregister_(loaded); });
    platform::SetLastSystemError(loadError);
}

ModuleHandle ModuleRegistry::Load(std::string_view name, std::string_view description, std::int32_t kind)
{
    if (name.empty())
        return nullptr;
    EnsureLoaded();
    const std::string nameText(name);
    if (register_ == nullptr || info_ == nullptr)
        return LoadPlainly(nameText.c_str());

    const PString descriptionText(description);
    std::int32_t registration = 0;
    const std::int32_t result = Foreign([&] {
        return register_(nameText.c_str(), kind, modreg::kRegisterFlags, 0, &registration, 0, descriptionText.Bytes);
    });
    if (result < 1)
        return nullptr;
    ModuleHandle module = nullptr;
    // Should GetDLLInfo raise, the registration is given back too, and the registry's own
    // exception is the one that continues.
    diagnostics::PendingFault fault;
    fault.Run([&] {
        module = Foreign([&] {
            const modreg::DllInfoHead* record = info_(registration);
            return record != nullptr ? record->Module : nullptr;
        });
    });
    if (module == nullptr)
        fault.Run([&] { UnregisterByName(nameText); });
    fault.Finish();
    return module;
}

bool ModuleRegistry::Free(ModuleHandle module)
{
    EnsureLoaded();
    if (unregister_ != nullptr)
        return FromBool8(Foreign([&] { return unregister_(module); }));
    return ReleasePlainly(module);
}

void ModuleRegistry::Shutdown()
{
    const ModuleHandle module = module_;
    module_ = nullptr;
    register_ = nullptr;
    info_ = nullptr;
    unregister_ = nullptr;
    if (module != nullptr)
        ReleasePlainly(module);
}

}  // namespace config
