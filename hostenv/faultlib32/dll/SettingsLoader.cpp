// Gathers the DLL's start configuration.  Windows code only.
#include "hostenv/faultlib32/dll/SettingsLoader.h"

#include <optional>
#include <string>

#include "hostenv/common/WatchedFile.h"
#include "hostenv/common/win32/HostProcess.h"
#include "hostenv/common/win32/TextFiles.h"
#include "platform/LibrarySearch.h"

namespace faultlib::dll {

// Gathers the host folder, the settings text and the two environment values into one
// ConfigurationSources, then leaves all interpretation to core::ResolveConfiguration. The settings
// path has to be settled before the read, since the file is read from it.
core::Configuration LoadConfiguration() noexcept
{
    try {
        core::ConfigurationSources sources;
        const std::string executable = platform::ModuleFileName(nullptr);
        sources.HostFolder = hostenv::FolderWithSeparator(executable);
        sources.SettingsPath = hostenv::FilePathFromSetting(hostenv::win32::EnvironmentValue(kSettingsPathVariable),
                                                            executable, core::kSettingsFileName);
        sources.Settings = hostenv::win32::TextFiles(kMaxSettingsFileSize).Read(sources.SettingsPath);
        sources.ErrorFileOverride = hostenv::win32::EnvironmentValue(kErrorFileVariable);
        return core::ResolveConfiguration(sources);
    } catch (...) {
        // An exception leaving a noexcept function would end the host process, so a failure at any
        // step gives up what was gathered and returns a default-constructed Configuration.
        return core::Configuration{};
    }
}

}  // namespace faultlib::dll
