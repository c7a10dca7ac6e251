// A module's file name on Windows: in a file of its own, so that a library that needs only this
// (the host stand-ins) links no more of the platform layer.
#include <windows.h>

#include "platform/LibrarySearch.h"

namespace platform {

std::string ModuleFileName(ModuleHandle module)
{
    char buffer[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(module), buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

}  // namespace platform
