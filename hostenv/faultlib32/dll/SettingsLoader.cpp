// Gathers the DLL's start configuration.  Windows code only.
#include "hostenv/faultlib32/dll/SettingsLoader.h"

#include <optional>
#include <string>

#include "hostenv/common/WatchedFile.h"
#include "hostenv/common/win32/HostProcess.h"
#include "hostenv/common/win32/TextFiles.h"

namespace faultlib::dll {

namespace {

// The folder of the path with its trailing separator, "" when it has none.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

core::Configuration LoadConfiguration() noexcept
{
    try {
        core::ConfigurationSources sources;
        const std::string executable = hostenv::win32::ModuleFilePath();
        sources.HostFolder = FolderOf(executable);
        sources.SettingsPath = hostenv::FilePathFromSetting(hostenv::win32::EnvironmentValue(kSettingsPathVariable),
                                                            executable, core::kSettingsFileName);
        sources.Settings = hostenv::win32::TextFiles(kMaxSettingsFileSize).Read(sources.SettingsPath);
        sources.ErrorFileOverride = hostenv::win32::EnvironmentValue(kErrorFileVariable);
        return core::ResolveConfiguration(sources);
    } catch (...) {
        return core::Configuration{};
    }
}

}  // namespace faultlib::dll
