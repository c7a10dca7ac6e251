// Loading and freeing of the probe's libraries, and system error texts.
#include "tests/leaks/LoadedLibrary.h"

namespace leaks {

std::string DescribeSystemError(DWORD error)
{
    char text[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                   sizeof text, nullptr);
    std::string words(text, n);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '))
        words.pop_back();
    return "system error " + std::to_string(error) + (words.empty() ? "" : ": " + words);
}

bool LoadedLibrary::Load(const std::string& file, std::string* error)
{
    Free();
    file_ = file;
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    module_ = LoadLibraryA(file.c_str());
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
