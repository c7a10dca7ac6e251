// Loading the driver library by the search rule and resolving its exports.
#include "tools/slipctl/DriverLibrary.h"

#include "platform/LibrarySearch.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "tools/slipctl/LibraryLoadDiagnosis.h"

namespace slipctl {

namespace {

template <class Fn>
bool Resolve(HMODULE module, const char* name, Fn& fn, std::string* error)
{
    fn = hostenv::win32::ResolveExport<Fn>(module, name);
    if (fn == nullptr && error->empty())
        *error = std::string("the driver has no export ") + name;
    return fn != nullptr;
}

}  // namespace

std::string DriverParameterKey(const std::string& name)
{
    if (!platform::StandardSearchRequested()) {
        const std::string file = platform::FindLibraryFile(name, platform::SearchFolders(nullptr));
        if (!file.empty())
            return platform::FileNameOf(file);
    }
    std::string key = platform::FileNameOf(name);
    if (key.find('.') == std::string::npos)
        key += ".dll";
    return key;
}

DriverLibrary::~DriverLibrary()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

bool DriverLibrary::Load(const std::string& path, std::string* error)
{
    error->clear();
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Found as the driver finds its own libraries: beside this program, never in the current
    // directory or along PATH (unless the host opted in to the standard search).
    module_ = static_cast<HMODULE>(platform::LoadLibraryByRule(path.c_str(), nullptr).Module);
    const DWORD failure = GetLastError();
    SetErrorMode(oldMode);
    if (module_ == nullptr) {
        *error = "the driver does not load: " + ExplainLoadFailure(path, nullptr, failure) +
                 " (the driver and its host libraries belong in one folder)";
        return false;
    }
    bool ok = Resolve(module_, "InitPrinter", InitPrinter, error);
    ok = Resolve(module_, "Done", Done, error) && ok;
    ok = Resolve(module_, "PrintingWithRes", PrintingWithRes, error) && ok;
    ok = Resolve(module_, "GetStatus", GetStatus, error) && ok;
    ok = Resolve(module_, "CancelPrint", CancelPrint, error) && ok;
    ok = Resolve(module_, "OpenDrawer", OpenDrawer, error) && ok;
    return ok;
}

}  // namespace slipctl
