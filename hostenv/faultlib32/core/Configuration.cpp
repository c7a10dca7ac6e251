// Making the start configuration from the settings file and the environment.
#include "hostenv/faultlib32/core/Configuration.h"

#include "hostenv/faultlib32/core/Settings.h"

namespace faultlib::core {

namespace {

// Line numbers named in the notice; the others are counted, so that the notice stays one
// short line of the error file whatever the settings file holds.
constexpr std::size_t kNamedBadLines = 20;

std::string BadLinesNotice(const std::vector<int>& lines, const std::string& path)
{
    std::string notice = "skipped unreadable settings lines";
    const char* separator = " ";
    for (std::size_t i = 0; i < lines.size() && i < kNamedBadLines; ++i) {
        notice += separator;
        notice += std::to_string(lines[i]);
        separator = ", ";
    }
    if (lines.size() > kNamedBadLines)
        notice += " and " + std::to_string(lines.size() - kNamedBadLines) + " more";
    notice += " of ";
    notice += path;
    return notice;
}

}  // namespace

bool IsAbsolutePath(const std::string& path) noexcept
{
    if (path.empty())
        return false;
    if (path[0] == '\\' || path[0] == '/')
        return true;
    return path.size() >= 2 && path[1] == ':';
}

Configuration ResolveConfiguration(const ConfigurationSources& sources)
{
    Configuration config;
    Settings settings;
    if (sources.Settings)
        settings = ParseSettings(*sources.Settings);

    // A value the settings file does not give keeps the default from Configuration's own
    // initializers.
    if (settings.ErrorFileLimit)
        config.ErrorFileLimit = *settings.ErrorFileLimit;
    if (settings.DefaultRule)
        config.DefaultRule = *settings.DefaultRule;
    config.Rules = settings.Rules;

    // An override that is set but empty still wins: FAULTLIB32_LOG="" turns the error file off
    // even when the settings name one.
    if (sources.ErrorFileOverride)
        config.ErrorFile = *sources.ErrorFileOverride;
    else if (settings.ErrorFile)
        config.ErrorFile = *settings.ErrorFile;
    else
        config.ErrorFile = kDefaultErrorFileName;
    // An empty path must stay empty, since prefixing it would turn "no error file" into the host
    // folder's path. HostFolder brings its own trailing '\', so plain joining is enough.
    if (!config.ErrorFile.empty() && !IsAbsolutePath(config.ErrorFile))
        config.ErrorFile = sources.HostFolder + config.ErrorFile;

    // Only one cause is told, the broadest first: line numbers mean little when the file was not
    // read or its encoding was wrong.
    if (!sources.SettingsProblem.empty())
        config.Notice = sources.SettingsPath + ": " + sources.SettingsProblem;
    else if (!settings.EncodingProblem.empty())
        config.Notice = sources.SettingsPath + ": " + settings.EncodingProblem;
    else if (!settings.BadLines.empty())
        config.Notice = BadLinesNotice(settings.BadLines, sources.SettingsPath);
    return config;
}

}  // namespace faultlib::core
