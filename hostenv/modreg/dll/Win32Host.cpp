// The registry's host on Windows.
#include "hostenv/modreg/dll/Win32Host.h"

#include <windows.h>

#include <string>

#include "hostenv/common/win32/HostProcess.h"
#include "hostenv/common/win32/SystemErrorText.h"
#include "platform/LibrarySearch.h"

// The image base of MODREG.DLL itself: supplied by the linker.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace modreg::dll {
namespace {

// Whatever its length: a path too long for the system is then told as a file that cannot be
// written, not taken for no file.
std::string LogFilePath() { return hostenv::win32::EnvironmentValue(kLogFileVariable).value_or(std::string()); }

// Appends text (whole lines) in one write: "" when the file took it all, else the system's
// reason why not.
std::string AppendToFile(const std::string& path, const std::string& text)
{
    FileHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        return hostenv::win32::SystemErrorText(GetLastError());
    return written == text.size() ? std::string() : hostenv::win32::SystemErrorText(ERROR_DISK_FULL);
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

// A line the log file does not take is counted and its file and reason said once to the
// debugger; the next line that gets through comes after a line telling how many were lost.
void Win32Host::Emit(const std::string& line)
{
    const DWORD error = GetLastError();
    OutputDebugStringA(("modreg: " + line + "\n").c_str());
    const std::string path = LogFilePath();
    if (!path.empty()) {
        std::string note;
        {
            // Also called from Load, outside the registry's lock; the section is re-entrant.
            const platform::win32::HeldSection hold(lock_);
            const std::uint32_t told = lost_.Count();
            const std::string text = (told > 0 ? lost_.Notice() + "\r\n" : std::string()) + line + "\r\n";
            const std::string reason = AppendToFile(path, text);
            if (reason.empty())
                lost_.Told(told);
            else
                note = lost_.Lost("the log file " + path, reason);
        }
        if (!note.empty())
            OutputDebugStringA(("modreg: " + note + "\n").c_str());
    }
    SetLastError(error);
}

Registry& TheRegistry()
{
    static Win32Host host;
    static Registry registry(host);
    return registry;
}

}  // namespace modreg::dll
