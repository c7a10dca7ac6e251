// Gathers the DLL's start configuration.  Windows code only.
#include "hostenv/faultlib32/dll/SettingsLoader.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/Win32Objects.h"

namespace faultlib::dll {

namespace {

// The folder of the host executable with its trailing separator, "" when unknown.
std::string HostFolder()
{
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (n == 0 || n >= sizeof(path))
        return std::string();
    const std::string full(path, n);
    const std::size_t slash = full.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

// A variable set to "" is there, with an empty value; one not set is nullopt.
std::optional<std::string> Environment(const char* name)
{
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::string value(needed, '\0');
    const DWORD n = GetEnvironmentVariableA(name, value.data(), needed);
    if (n >= needed)
        return std::nullopt;
    value.resize(n);
    return value;
}

std::optional<std::string> ReadSmallFile(const std::string& path)
{
    platform::win32::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxSettingsFileSize)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() && (!ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr) ||
                          read != text.size()))
        return std::nullopt;
    return text;
}

}  // namespace

core::Configuration LoadConfiguration() noexcept
{
    try {
        core::ConfigurationSources sources;
        sources.HostFolder = HostFolder();
        const std::optional<std::string> settingsPath = Environment(kSettingsPathVariable);
        sources.SettingsPath = settingsPath && !settingsPath->empty() ? *settingsPath
                                                                       : sources.HostFolder + core::kSettingsFileName;
        sources.Settings = ReadSmallFile(sources.SettingsPath);
        sources.ErrorFileOverride = Environment(kErrorFileVariable);
        return core::ResolveConfiguration(sources);
    } catch (...) {
        return core::Configuration{};
    }
}

}  // namespace faultlib::dll
