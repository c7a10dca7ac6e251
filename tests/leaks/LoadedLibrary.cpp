// Loading and freeing of the probe's libraries.
#include "tests/leaks/LoadedLibrary.h"

#include "tests/leaks/SystemError.h"

namespace leaks {

bool LoadedLibrary::Load(const std::string& file, std::string* error)
{
    // A second Load on the same object would otherwise overwrite the handle and leave the earlier
    // library loaded.
    Free();
    file_ = file;
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    module_ = LoadLibraryA(file.c_str());
    // Read at once, because later system calls, such as restoring the process-wide error mode, may
    // replace the last error.
    const DWORD failure = GetLastError();
    SetErrorMode(oldMode);
    if (module_ == nullptr)
        *error = file + " does not load (" + DescribeSystemError(failure) + ")";
    return module_ != nullptr;
}

void LoadedLibrary::Free() noexcept
{
    if (module_ != nullptr)
        FreeLibrary(module_);
    module_ = nullptr;
}

}  // namespace leaks
