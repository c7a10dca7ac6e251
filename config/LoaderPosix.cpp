// Native builds: a loader that loads and finds nothing, so platform-free code runs without a
// host environment.  Every parameter is then absent and every managed load fails.
#include "config/Loader.h"

namespace config {
namespace {

ModuleHandle NoModule(const char*) { return nullptr; }
ModuleHandle NotLoaded(const char*, bool* byStandardSearch)
{
    *byStandardSearch = false;
    return nullptr;
}
ProcAddress NoEntry(ModuleHandle, const char*) { return nullptr; }
bool NotFreed(ModuleHandle) { return false; }
std::uint32_t NoFileName(ModuleHandle, char* buffer, std::uint32_t size)
{
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    return 0;
}
ModuleHandle NoInstance() { return nullptr; }

}  // namespace

const LoaderApi& DefaultLoader()
{
    static const LoaderApi null = {NotLoaded, NoEntry, NotFreed, NoFileName, NoModule, NoInstance};
    return null;
}

}  // namespace config
