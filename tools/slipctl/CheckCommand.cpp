// Checking a parameter file where the driver and its port drivers are.
#include "tools/slipctl/CheckCommand.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "hostenv/cfgstore/core/ParameterStore.h"
#include "hostenv/common/win32/HostProcess.h"
#include "hostenv/common/win32/TextFiles.h"
#include "hostenv/faultlib32/dll/SettingsLoader.h"
#include "hostenv/ports/net/core/PortFileStore.h"
#include "tools/slipctl/ConsoleOutput.h"
#include "tools/slipctl/DriverLibrary.h"
#include "tools/slipctl/ErrorLibrarySettingsCheck.h"
#include "tools/slipctl/ExitCodes.h"
#include "tools/slipctl/LibraryLoadDiagnosis.h"
#include "tools/slipctl/NetPortFileCheck.h"
#include "tools/slipctl/ParameterFileChoice.h"
#include "tools/slipctl/ParameterCheck.h"

namespace slipctl {
namespace {

// Whether the system has the COM port, by its device names: nullopt when it cannot say.
std::optional<bool> SerialPortExists(const std::string& name)
{
    char target[1024];
    if (QueryDosDeviceA(name.c_str(), target, sizeof target) != 0)
        return true;
    if (GetLastError() == ERROR_FILE_NOT_FOUND)
        return false;
    return std::nullopt;
}

}  // namespace

PortFileSource NetPortFileSource()
{
    PortFileSource source;
    const std::optional<std::string> setting = hostenv::win32::EnvironmentValue(netport::kFileVariable);
    source.Path = netport::PortFilePath(setting, platform::ModuleFileName(nullptr));
    source.Why = setting && !setting->empty()
                     ? std::string("the file ") + netport::kFileVariable + " names"
                     : std::string("beside the host program, where NETPORT.DLL looks while ") + netport::kFileVariable +
                           " is not set";
    hostenv::win32::TextFiles files(netport::kMaxPortFileBytes);
    source.Exists = files.Stamp(source.Path).Exists;
    if (source.Exists)
        source.Text = files.Read(source.Path);
    return source;
}

namespace {

// faultlib32.ini where the error library of this process read it, when it is there.
std::vector<FileFinding> CheckErrorLibrarySettingsFile()
{
    const std::string path = hostenv::FilePathFromSetting(
        hostenv::win32::EnvironmentValue(faultlib::dll::kSettingsPathVariable), platform::ModuleFileName(nullptr),
        faultlib::core::kSettingsFileName);
    hostenv::win32::TextFiles files(static_cast<std::uint64_t>(faultlib::dll::kMaxSettingsFileSize));
    if (!files.Stamp(path).Exists)
        return {};
    const std::optional<std::string> text = files.Read(path);
    if (!text)
        return {{path, 0, "cannot be read, or larger than the " + std::to_string(faultlib::dll::kMaxSettingsFileSize) +
                              " bytes the error library reads: it keeps its defaults"}};
    return CheckErrorLibrarySettings(path, *text);
}

}  // namespace

int RunCheck(const Options& options)
{
    const ParameterFileChoice choice = CurrentParameterFile();
    const std::string file = options.File.empty() ? choice.Path : options.File;
    hostenv::win32::TextFiles files(cfgstore::kMaxParameterFileBytes);
    const hostenv::FileStamp stamp = files.Stamp(file);
    if (stamp.Exists && stamp.Size > cfgstore::kMaxParameterFileBytes) {
        Print(Stream::Err,
              "slipctl: the parameter file %s holds %llu bytes, more than the %llu the parameter library "
                     "reads: the driver gets no parameter from it\n",
                     file.c_str(), static_cast<unsigned long long>(stamp.Size),
                     static_cast<unsigned long long>(cfgstore::kMaxParameterFileBytes));
        return kExitBadInput;
    }
    const std::optional<std::string> text = platform::FileExists(file) ? files.Read(file) : std::nullopt;
    if (!text) {
        Print(Stream::Err, "slipctl: cannot read the parameter file %s%s\n", file.c_str(),
                     options.File.empty() ? (" (" + choice.Why + ")").c_str() : "");
        return kExitBadInput;
    }

    // The driver's folder as the driver would be loaded (beside slipctl unless --driver names
    // a folder); the port drivers are looked for as the driver looks for them.
    platform::LibraryFolders folders = platform::SearchFolders(nullptr);
    const std::string driverFile = platform::FindLibraryFile(options.Driver, folders);
    if (!driverFile.empty())
        folders.OwnModule = platform::FolderOf(driverFile);
    CheckContext context;
    context.DriverName = DriverParameterKey(options.Driver);
    if (!driverFile.empty())
        context.DriverFileExists = [&](const std::string& name) {
            return platform::FileExists(folders.OwnModule + "\\" + name);
        };
    context.PortLibraryExists = [&](const std::string& name) {
        return !platform::FindLibraryFile(name, folders).empty();
    };
    context.PortLibraryPlaces = "looked for " + DescribeSearchPlaces(folders, context.DriverName);
    context.SerialPortExists = SerialPortExists;

    const CheckReport report = CheckParameterFile(*text, context);
    std::vector<FileFinding> findings;
    for (const CheckFinding& finding : report.Findings)
        findings.push_back({file, finding.Line, finding.Text});
    for (FileFinding& finding : CheckNetPortFile(file, report.NetBindings, NetPortFileSource()))
        findings.push_back(std::move(finding));
    for (FileFinding& finding : CheckErrorLibrarySettingsFile())
        findings.push_back(std::move(finding));
    for (const FileFinding& finding : findings) {
        if (finding.Line > 0)
            Print(Stream::Out, "%s:%d: %s\n", finding.File.c_str(), finding.Line, finding.Text.c_str());
        else
            Print(Stream::Out, "%s: %s\n", finding.File.c_str(), finding.Text.c_str());
    }
    if (findings.empty())
        Print(Stream::Out, "%s: no mistakes found\n", file.c_str());
    else
        Print(Stream::Out, "%s: %u mistake%s\n", file.c_str(), static_cast<unsigned>(findings.size()),
              findings.size() == 1 ? "" : "s");
    if (!report.Sections.empty()) {
        Print(Stream::Out, "what the driver reads:\n");
        for (const std::string& section : report.Sections)
            Print(Stream::Out, "  %s\n", section.c_str());
    }
    return findings.empty() ? kExitOk : kExitCheckFindings;
}

}  // namespace slipctl
