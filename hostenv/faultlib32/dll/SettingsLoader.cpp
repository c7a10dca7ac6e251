// Gathers the DLL's start configuration.  Windows code only.
#include "hostenv/faultlib32/dll/SettingsLoader.h"

#include <cstdint>
#include <optional>
#include <string>

#include "hostenv/common/WatchedFile.h"
#include "hostenv/common/win32/HostProcess.h"
#include "hostenv/common/win32/TextFiles.h"
#include "platform/LibrarySearch.h"

namespace faultlib::dll {

core::Configuration LoadConfiguration() noexcept
{
    try {
        core::ConfigurationSources sources;
        const std::string executable = platform::ModuleFileName(nullptr);
        sources.HostFolder = hostenv::FolderWithSeparator(executable);
        sources.SettingsPath = hostenv::FilePathFromSetting(hostenv::win32::EnvironmentValue(kSettingsPathVariable),
                                                            executable, core::kSettingsFileName);
        hostenv::win32::TextFiles files(kMaxSettingsFileSize);
        const hostenv::FileStamp stamp = files.Stamp(sources.SettingsPath);
        if (stamp.Exists) {
            sources.Settings = files.Read(sources.SettingsPath);
            if (!sources.Settings)
                sources.SettingsProblem =
                    stamp.Size > static_cast<std::uint64_t>(kMaxSettingsFileSize)
                        ? std::to_string(stamp.Size) + " bytes, larger than the " + std::to_string(kMaxSettingsFileSize) +
                              " a settings file may hold: not read, the defaults hold"
                        : std::string("cannot be read: the defaults hold");
        }
        sources.ErrorFileOverride = hostenv::win32::EnvironmentValue(kErrorFileVariable);
        return core::ResolveConfiguration(sources);
    } catch (...) {
        return core::Configuration{};
    }
}

}  // namespace faultlib::dll
