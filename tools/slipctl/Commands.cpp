#include "tools/slipctl/Commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/slipctl/DriverCall.h"
#include "tools/slipctl/DriverLibrary.h"
#include "tools/slipctl/ExitCodes.h"
#include "tools/slipctl/InputFile.h"
#include "tools/slipctl/PrinterSession.h"
#include "tools/slipctl/StatusWords.h"
#include "tools/slipctl/TextNotation.h"
#include "tools/slipctl/VersionInfo.h"

namespace slipctl {

namespace {

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "slipctl: %s\n", message.c_str());
    return code;
}

// The print buffer of the command: the file's bytes, converted from the text notation with --text.
int LoadPrintBuffer(const Options& options, std::vector<std::uint8_t>* buffer)
{
    std::string error;
    if (!ReadInput(options.File, buffer, &error))
        return Fail(kExitBadInput, error);
    if (!options.Text)
        return kExitOk;
    const TextConversion converted =
        ConvertText(std::string_view(reinterpret_cast<const char*>(buffer->data()), buffer->size()));
    if (!converted.Ok)
        return Fail(kExitBadInput, options.File + ":" + std::to_string(converted.Line) + ":" +
                                       std::to_string(converted.Column) + ": " + converted.Message);
    *buffer = converted.Bytes;
    return kExitOk;
}

// The command on the open printer.
int RunOnPrinter(const Options& options, const DriverLibrary& driver, std::int32_t handle,
                 const std::vector<std::uint8_t>& buffer, std::string* raised)
{
    switch (options.Action) {
    case Command::Print: {
        Bool8 printed = 0;
        const auto length = static_cast<std::int32_t>(buffer.size());
        if (!CallDriver([&] { printed = driver.PrintingWithRes(handle, buffer.data(), length); }, raised))
            return kExitRaisedReport;
        if (printed == 0)
            return Fail(kExitPrintFailed, "the driver did not print the buffer (" + std::to_string(length) + " bytes)");
        std::printf("printed %d bytes\n", static_cast<int>(length));
        return kExitOk;
    }
    case Command::Status: {
        StatusRecord status{};
        status.Size = sizeof status;
        if (!CallDriver([&] { driver.GetStatus(handle, &status); }, raised))
            return kExitRaisedReport;
        std::printf("%s\n", DescribeStatus(status).c_str());
        return kExitOk;
    }
    case Command::Cancel:
        if (!CallDriver([&] { driver.CancelPrint(handle); }, raised))
            return kExitRaisedReport;
        std::printf("printing cancelled\n");
        return kExitOk;
    case Command::Drawer:
        if (!CallDriver([&] { driver.OpenDrawer(handle); }, raised))
            return kExitRaisedReport;
        std::printf("drawer opened\n");
        return kExitOk;
    default:
        return Fail(kExitUsage, "no command");
    }
}

}  // namespace

int RunCommand(const Options& options)
{
    std::vector<std::uint8_t> buffer;
    if (options.Action == Command::Print) {
        const int loaded = LoadPrintBuffer(options, &buffer);
        if (loaded != kExitOk)
            return loaded;
    }
    DriverLibrary driver;
    std::string error;
    const bool loaded = driver.Load(options.Driver, &error);
    if (options.Action == Command::Version && driver.Module() != nullptr) {
        bool complete = false;
        std::printf("%s", DescribeLibrary(driver.Module(), &complete).c_str());
        return complete ? kExitOk : kExitDriverMissing;
    }
    if (!loaded)
        return Fail(kExitDriverMissing, error);

    PrinterSession printer(driver);
    std::string raised;
    switch (printer.Open(options.Device, &raised)) {
    case PrinterSession::OpenResult::Raised:
        return Fail(kExitRaisedReport, raised);
    case PrinterSession::OpenResult::NotOpened:
        return Fail(kExitNotOpened, "the printer of device " + std::to_string(options.Device) +
                                        " does not open (InitPrinter answered -1); is a port bound to it?");
    case PrinterSession::OpenResult::Opened:
        break;
    }
    const int result = RunOnPrinter(options, driver, printer.Handle(), buffer, &raised);
    if (result == kExitRaisedReport)
        return Fail(kExitRaisedReport, raised);  // the session's destructor still closes the printer
    if (!printer.Close(&raised))
        return Fail(kExitRaisedReport, raised);
    return result;
}

}  // namespace slipctl
