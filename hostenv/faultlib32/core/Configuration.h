// What the library starts with, and how the settings file and the environment make it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "hostenv/faultlib32/core/Rules.h"

namespace faultlib::core {

constexpr std::int64_t kDefaultErrorFileLimit = 1024 * 1024;
constexpr const char* kDefaultErrorFileName = "faultlib32.log";
constexpr const char* kSettingsFileName = "faultlib32.ini";

struct Configuration {
    std::string ErrorFile;  // "" = no error file
    std::int64_t ErrorFileLimit = kDefaultErrorFileLimit;
    Rule DefaultRule = Rule::Log;
    std::map<std::int32_t, Rule> Rules;
    std::string Notice;  // said once in the error file when not empty
};

// What the platform gathers for the configuration.
struct ConfigurationSources {
    std::string HostFolder;              // folder of the host executable with its trailing '\', or ""
    std::string SettingsPath;            // the settings file that was looked for
    std::optional<std::string> Settings; // its contents; nullopt when it could not be read
    std::optional<std::string> ErrorFileOverride;  // FAULTLIB32_LOG when set ("" = no file)
    std::string SettingsProblem;         // why a settings file that is there was not read, or ""
};

// The settings file's values over the defaults; the error file from FAULTLIB32_LOG, else from
// the settings, else faultlib32.log.  A relative error file path is taken from the host
// folder.  A settings file that is there but was not read, one in UTF-16 and the like, or its
// unreadable lines make the notice.
Configuration ResolveConfiguration(const ConfigurationSources& sources);

// True for "C:\x", "C:/x", "\x", "/x" and "\\server\x"; paths here follow Windows rules.
bool IsAbsolutePath(const std::string& path) noexcept;

}  // namespace faultlib::core
