// The registry's host on Windows.
#include "hostenv/modreg/dll/Win32Host.h"

#include <windows.h>

#include <string>

#include "platform/LibrarySearch.h"

// The image base of MODREG.DLL itself: supplied by the linker.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace modreg::dll {
namespace {

std::string LogFilePath()
{
    char path[MAX_PATH * 4];
    const DWORD n = GetEnvironmentVariableA(kLogFileVariable, path, sizeof(path));
    return n > 0 && n < sizeof(path) ? std::string(path, n) : std::string();
}

// Appends one line; a file that cannot be opened or written loses the line, nothing else.
void AppendToFile(const std::string& path, const std::string& line)
{
    FileHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

// The registry loads by the same rule as the driver (platform/LibrarySearch.h), with its own
// folder second; a library found by the system's standard search, when the host opted in to
// it, is named in the log.
void* Win32Host::Load(const std::string& name, std::uint32_t& error)
{
    const platform::LoadedLibrary loaded = platform::LoadLibraryByRule(name.c_str(), &__ImageBase);
    error = loaded.Module == nullptr ? GetLastError() : 0;
    if (loaded.Module != nullptr && loaded.ByStandardSearch)
        Emit(name + " loaded by the standard search from " + platform::ModuleFileName(loaded.Module));
    return loaded.Module;
}

bool Win32Host::Free(void* module) { return FreeLibrary(static_cast<HMODULE>(module)) != FALSE; }

void Win32Host::Emit(const std::string& line)
{
    const DWORD error = GetLastError();
    OutputDebugStringA(("modreg: " + line + "\n").c_str());
    const std::string path = LogFilePath();
    if (!path.empty())
        AppendToFile(path, line);
    SetLastError(error);
}

Registry& TheRegistry()
{
    static Win32Host host;
    static Registry registry(host);
    return registry;
}

}  // namespace modreg::dll
