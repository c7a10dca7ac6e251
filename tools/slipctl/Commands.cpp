// Carrying out slipctl's commands: the print buffer, the driver, the printer, and what went
// wrong in words when something does.
#include "tools/slipctl/Commands.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "abi/portdriver.h"
#include "hostenv/cfgstore/core/ParameterFile.h"
#include "hostenv/cfgstore/core/ParameterStore.h"
#include "hostenv/common/win32/TextFiles.h"
#include "hostenv/ports/net/core/PortFile.h"
#include "hostenv/ports/net/core/PortView.h"
#include "tools/slipctl/CheckCommand.h"
#include "tools/slipctl/ConsoleOutput.h"
#include "tools/slipctl/DriverCall.h"
#include "tools/slipctl/DriverLibrary.h"
#include "tools/slipctl/DriverReading.h"
#include "tools/slipctl/ErrorLibraryReports.h"
#include "tools/slipctl/ExitCodes.h"
#include "tools/slipctl/InputFile.h"
#include "tools/slipctl/OpenDiagnosis.h"
#include "tools/slipctl/OutputWait.h"
#include "tools/slipctl/ParameterFileChoice.h"
#include "tools/slipctl/PortWords.h"
#include "tools/slipctl/PrinterSession.h"
#include "tools/slipctl/StatusWords.h"
#include "tools/slipctl/TextNotation.h"
#include "tools/slipctl/TranslationWarnings.h"
#include "tools/slipctl/VersionInfo.h"

namespace slipctl {

namespace {

using portdriver::kWriteFailedCode;

int Fail(int code, std::string message)
{
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    Print(Stream::Err, "slipctl: %s\n", message.c_str());
    return code;
}

// --config FILE: the parameter file of this run, by its full path, for CFGSTORE.DLL.
bool UseConfig(const std::string& file, std::string* error)
{
    char full[MAX_PATH * 4] = {};
    const DWORD n = GetFullPathNameA(file.c_str(), sizeof full, full, nullptr);
    // GetFullPathNameA answers 0 on failure and the size it needs when the buffer is too small; in
    // both cases full holds no usable path, and the file counts as missing.
    const DWORD attributes = n > 0 && n < sizeof full ? GetFileAttributesA(full) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *error = "--config " + file + ": there is no such file";
        return false;
    }
    // This changes the environment of slipctl's own process, so RunCommand does it before the
    // check and before the driver is loaded. The full path keeps its meaning if the current
    // directory changes later.
    SetEnvironmentVariableA(cfgstore::kFileVariable, full);
    return true;
}

// What the driver will read for the device, when the parameter file can be read.
std::optional<DriverReading> ActiveDriverReading(const Options& options)
{
    const std::optional<std::string> content =
        hostenv::win32::TextFiles(cfgstore::kMaxParameterFileBytes).Read(CurrentParameterFile().Path);
    if (!content)
        return std::nullopt;
    // Only the parameters: no line of a file full of unreadable lines is kept.
    const cfgstore::ParsedFile parsed = cfgstore::ParseParameterFile(*content, 0);
    return ReadDriverParameters(parsed.Parameters, DriverParameterKey(options.Driver), options.Device);
}

// The character sets the driver will use for the device, when the parameter file says.
CharacterSets ActiveCharacterSets(const Options& options)
{
    const std::optional<DriverReading> reading = ActiveDriverReading(options);
    return reading ? reading->Sets : DefaultCharacterSets();
}

// For a printer on NETPORT.DLL: what its netport.ini entry asks of the printer (the line of a
// serial device server, the printer's own status), "net port 1 (192.168.1.51:2001): rfc2217:
// ..."; empty for other port drivers or an entry that cannot be read.
std::string NetPortModeLine(const Options& options)
{
    const std::optional<DriverReading> reading = ActiveDriverReading(options);
    if (!reading || PortLibraryOf(reading->PortLibrary) != PortLibrary::Net)
        return std::string();
    const PortFileSource source = NetPortFileSource();
    if (!source.Text)
        return std::string();
    const netport::PortFile ports = netport::ParsePortFile(*source.Text);
    const auto found = ports.Ports.find(static_cast<std::uint8_t>(reading->PortWord & 0xFFu));
    if (found == ports.Ports.end())
        return std::string();
    return NetPortName(reading->PortWord) + " (" + netport::FormatAddress(found->second.Target) +
           "): " + netport::PortModeWords(found->second);
}

// The print buffer of the command: the file's bytes, converted from the text notation with
// --text, with a warning for each character that will print as another.
int LoadPrintBuffer(const Options& options, std::vector<std::uint8_t>* buffer)
{
    std::string error;
    if (!ReadInput(options.File, kMaxPrintBytes, buffer, &error))
        return Fail(kExitBadInput, error);
    if (!options.Text)
        return kExitOk;
    TranslationWarnings warnings(ActiveCharacterSets(options));
    const TextConversion converted =
        ConvertText(std::string_view(reinterpret_cast<const char*>(buffer->data()), buffer->size()),
                    [&](const ConvertedByte& byte) { warnings.Feed(byte); });
    if (!converted.Ok)
        return Fail(kExitBadInput, options.File + ":" + std::to_string(converted.Line) + ":" +
                                       std::to_string(converted.Column) + ": " + converted.Message);
    for (const TranslationWarning& warning : warnings.Kept())
        Print(Stream::Err, "%s:%d:%d: warning: %s\n", options.File.c_str(), warning.Line, warning.Column,
                     warning.Text.c_str());
    if (warnings.Count() > warnings.Kept().size())
        Print(Stream::Err, "%s: warning: %u more characters print as others\n", options.File.c_str(),
                     static_cast<unsigned>(warnings.Count() - warnings.Kept().size()));
    *buffer = converted.Bytes;
    return kExitOk;
}

// Looks at the reports that Since() gives, so the caller sets the starting point with Mark(). The
// texts are joined with "; ", and "" means that no report had this code, which RunCommand takes as
// nothing lost.
std::string ReportsOfCode(const ErrorLibraryReports& reports, std::int32_t code)
{
    std::string text;
    for (const ErrorReport& report : reports.Since())
        if (report.Code == code)
            text += (text.empty() ? "" : "; ") + report.Text;
    return text;
}

int PrintBuffer(const Options& options, const DriverLibrary& driver, std::int32_t handle,
          const std::vector<std::uint8_t>& buffer, ErrorLibraryReports& reports, std::string* raised)
{
    Bool8 printed = 0;
    const auto length = static_cast<std::int32_t>(buffer.size());
    reports.Mark();
    if (!CallDriver([&] { printed = driver.PrintingWithRes(handle, buffer.data(), length); }, raised))
        return kExitRaisedReport;
    if (printed == 0)
        return Fail(kExitPrintFailed, "the driver did not print the buffer (" + std::to_string(length) +
                                          " bytes): the port driver reported a failed write\n" +
                                          DescribeReports(reports));
    const std::int32_t seconds = options.WaitSeconds >= 0 ? options.WaitSeconds : DefaultWaitSeconds(buffer.size());
    OutputWaitServices services;
    services.ReadStatus = [&](StatusRecord& status) {
        return CallDriver([&] { driver.GetStatus(handle, &status); }, raised);
    };
    const DWORD start = GetTickCount();
    services.NowMs = [start] { return static_cast<std::int64_t>(static_cast<DWORD>(GetTickCount() - start)); };
    services.SleepMs = [](std::int32_t ms) { Sleep(static_cast<DWORD>(ms)); };
    const OutputWaitResult waited = WaitForOutput(services, std::int64_t{seconds} * 1000);
    if (waited.StatusRaised)
        return kExitRaisedReport;
    if (!waited.Drained)
        return Fail(kExitPrintFailed, DescribeStillPending(waited, seconds, buffer.size()));
    Print(Stream::Out, "printed %d bytes; the printer has taken them\n", static_cast<int>(length));
    return kExitOk;
}

// The command on the open printer.
int RunOnPrinter(const Options& options, const DriverLibrary& driver, std::int32_t handle,
                 const std::vector<std::uint8_t>& buffer, ErrorLibraryReports& reports, std::string* raised)
{
    switch (options.Action) {
    case Command::Print:
        return PrintBuffer(options, driver, handle, buffer, reports, raised);
    case Command::Status: {
        StatusRecord status{};
        status.Size = sizeof status;
        if (!CallDriver([&] { driver.GetStatus(handle, &status); }, raised))
            return kExitRaisedReport;
        Print(Stream::Out, "%s\n", DescribeStatus(status).c_str());
        const std::string netPort = NetPortModeLine(options);
        if (!netPort.empty())
            Print(Stream::Out, "%s\n", netPort.c_str());
        return StatusIsReady(status) ? kExitOk : kExitNotReady;
    }
    case Command::Cancel:
        if (!CallDriver([&] { driver.CancelPrint(handle); }, raised))
            return kExitRaisedReport;
        Print(Stream::Out, "printing cancelled: the output not yet sent is dropped\n");
        return kExitOk;
    case Command::Drawer:
        if (!CallDriver([&] { driver.OpenDrawer(handle); }, raised))
            return kExitRaisedReport;
        Print(Stream::Out, "drawer pulse sent (whether the drawer opened, the printer does not report)\n");
        return kExitOk;
    default:
        return Fail(kExitUsage, "no command");
    }
}

}  // namespace

int RunCommand(const Options& options)
{
    std::string error;
    if (!options.Config.empty() && !UseConfig(options.Config, &error))
        return Fail(kExitUsage, error);
    if (options.Action == Command::Check)
        return RunCheck(options);
    std::vector<std::uint8_t> buffer;
    if (options.Action == Command::Print) {
        const int loaded = LoadPrintBuffer(options, &buffer);
        if (loaded != kExitOk)
            return loaded;
    }
    DriverLibrary driver;
    const bool loaded = driver.Load(options.Driver, &error);
    if (options.Action == Command::Version && driver.Module() != nullptr) {
        bool complete = false;
        Print(Stream::Out, "%s", DescribeLibrary(driver.Module(), &complete).c_str());
        return complete ? kExitOk : kExitDriverMissing;
    }
    if (!loaded)
        return Fail(kExitDriverMissing, error);

    ErrorLibraryReports reports;
    PrinterSession printer(driver);
    std::string raised;
    switch (printer.Open(options.Device, &raised)) {
    case PrinterSession::OpenResult::Raised:
        return Fail(kExitRaisedReport, raised);
    case PrinterSession::OpenResult::NotOpened:
        return Fail(kExitNotOpened, "the printer of device " + std::to_string(options.Device) +
                                        " does not open (InitPrinter answered -1):\n" +
                                        DiagnoseOpenFailure(driver.Module(), options.Device, reports));
    case PrinterSession::OpenResult::Opened:
        break;
    }
    int result = RunOnPrinter(options, driver, printer.Handle(), buffer, reports, &raised);
    if (result == kExitRaisedReport)
        return Fail(kExitRaisedReport, raised);  // the session's destructor still closes the printer
    reports.Mark();
    if (!printer.Close(&raised))
        return Fail(kExitRaisedReport, raised);
    // A port driver that has to drop queued output when it closes reports it as a failed write.
    const std::string dropped = ReportsOfCode(reports, kWriteFailedCode);
    if (!dropped.empty())
        result = Fail(kExitPrintFailed, "output was lost when the printer closed: " + dropped);
    return result;
}

}  // namespace slipctl
