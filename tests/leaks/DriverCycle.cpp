// The driver mode's cycle.
#include "tests/leaks/DriverCycle.h"

#include <cstdio>
#include <vector>

#include "abi/sp298.h"
#include "diagnostics/ErrorCodes.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "platform/SehGuard.h"
#include "platform/Win32Objects.h"
#include "tests/leaks/DriverSetup.h"
#include "tests/leaks/LoadedLibrary.h"
#include "tests/leaks/SystemError.h"
#include "tests/support/TestThread.h"

namespace leaks {

namespace {

// The report the driver makes of a handle that no printer has.
constexpr std::int32_t kInvalidHandleReport = diagnostics::kIllegalHandleCode;
// Added to an open printer's handle to get one that no printer has (the handles of the few
// printers open lie far below it).
constexpr std::int32_t kInvalidHandleDistance = 1000;

// The sample slip as a host hands it over: print modes, text, line ends, a feed of two lines
// and the end of the form, in the driver's own command notation.
const std::vector<std::uint8_t> kSlip = {0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43,
                                         0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00, 0x1B, 0x39};

struct DriverExports {
    sp298::InitPrinterFn InitPrinter = nullptr;
    sp298::DoneFn Done = nullptr;
    sp298::PrintingWithResFn PrintingWithRes = nullptr;
    sp298::GetStatusFn GetStatus = nullptr;
    sp298::OpenDrawerFn OpenDrawer = nullptr;

    bool Resolve(const LoadedLibrary& library, std::string* error)
    {
        return library.Resolve("InitPrinter", &InitPrinter, error) && library.Resolve("Done", &Done, error) &&
               library.Resolve("PrintingWithRes", &PrintingWithRes, error) &&
               library.Resolve("GetStatus", &GetStatus, error) && library.Resolve("OpenDrawer", &OpenDrawer, error);
    }
};

// The report code a raised driver exception carries, read under the guard; 0 when it is not
// the driver's exception or its object cannot be read.
std::int32_t RaisedReportCode(const platform::SehRecord& record)
{
    if (record.Code != kDriverExceptionCode || record.ParameterCount < 2 || record.Parameters[1] == 0)
        return 0;
    auto* info = reinterpret_cast<IExceptionInfo*>(record.Parameters[1]);
    std::int32_t code = 0;
    platform::SehRecord inner{};
    if (!platform::SehGuarded([&] { code = info->GetErrorCode(); }, &inner))
        return 0;
    return code;
}

std::string DescribeRaised(const char* call, const platform::SehRecord& record)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s left with structured exception 0x%08X at 0x%08X", call,
                  static_cast<unsigned>(record.Code), static_cast<unsigned>(record.Address));
    const std::int32_t report = RaisedReportCode(record);
    return report != 0 ? std::string(text) + " (the driver's report " + std::to_string(report) + ")" : text;
}

// Runs one call into a library under the guard; false with *error when a structured exception
// left it.
template <class Call>
bool Guarded(const char* name, Call&& call, std::string* error)
{
    platform::SehRecord record{};
    if (platform::SehGuarded(call, &record))
        return true;
    *error = DescribeRaised(name, record);
    return false;
}

// The error library's rule for the invalid handle's report set to raise, through the control
// exports of the faultlib32.dll the driver imports (the probe holds it until errors ends).
bool RaiseInvalidHandleReports(LoadedLibrary& errors, std::string* error)
{
    faultlib::control::SetRuleFn setRule = nullptr;
    if (!errors.Load("faultlib32.dll", error) || !errors.Resolve(faultlib::control::kSetRule, &setRule, error))
        return false;
    return Guarded(faultlib::control::kSetRule, [&] { setRule(kInvalidHandleReport, faultlib::control::kRuleRaise); },
                   error);
}

// The status of a handle no printer has: the driver reports it, and with the rule set to raise
// leaves GetStatus with its structured exception.
bool AskForAnInvalidHandle(const DriverExports& driver, std::int32_t handle, bool raise, std::string* error)
{
    StatusRecord status{};
    status.Size = sizeof status;
    const std::int32_t invalid = handle + kInvalidHandleDistance;
    platform::SehRecord record{};
    const bool returned = platform::SehGuarded([&] { driver.GetStatus(invalid, &status); }, &record);
    const std::string call = "GetStatus(" + std::to_string(invalid) + ") of a handle no printer has";
    if (returned && !raise)
        return true;
    if (returned) {
        *error = call + " returned: the error library did not raise its report " + std::to_string(kInvalidHandleReport);
        return false;
    }
    if (raise && RaisedReportCode(record) == kInvalidHandleReport)
        return true;
    *error = DescribeRaised(call.c_str(), record);
    return false;
}

// Everything the cycle does with the open printer.
bool UsePrinter(const DriverExports& driver, std::int32_t handle, bool raise, std::string* error)
{
    Bool8 printed = 0;
    const auto length = static_cast<std::int32_t>(kSlip.size());
    if (!Guarded("PrintingWithRes", [&] { printed = driver.PrintingWithRes(handle, kSlip.data(), length); }, error))
        return false;
    if (printed == 0) {
        *error = "PrintingWithRes(" + std::to_string(handle) + ", the sample slip) answered false";
        return false;
    }
    StatusRecord status{};
    status.Size = sizeof status;
    return Guarded("GetStatus", [&] { driver.GetStatus(handle, &status); }, error) &&
           Guarded("OpenDrawer", [&] { driver.OpenDrawer(handle); }, error) &&
           AskForAnInvalidHandle(driver, handle, raise, error);
}

// The buffer another thread prints while the cycle's thread asks for the status: long enough
// to keep the printer's lock for a few milliseconds.
constexpr std::size_t kContendingPrintBytes = 1u << 20;
// How long the cycle's thread lets the other thread's print get under way before asking: 0 to
// 3 ms, one after the other, so that one of them falls inside that print.
constexpr DWORD kContendingPrintLeads = 4;
constexpr int kContendingAttempts = 50;

// Another thread prints kContendingPrintBytes of plain text on the printer; leadMs after it has
// started, the status is asked for.
bool StatusWhileAnotherThreadPrints(const DriverExports& driver, std::int32_t handle, DWORD leadMs, std::string* error)
{
    static const std::vector<std::uint8_t> text(kContendingPrintBytes, 'A');
    platform::win32::KernelHandle started(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    bool printed = false;
    std::string printError;
    testing_support::TestThread printer([&] {
        SetEvent(started.Get());
        Bool8 answer = 0;
        const auto length = static_cast<std::int32_t>(text.size());
        if (!Guarded("PrintingWithRes of the contending print",
                     [&] { answer = driver.PrintingWithRes(handle, text.data(), length); }, &printError))
            return;
        printed = answer != 0;
        if (!printed)
            printError = "PrintingWithRes of the contending print answered false";
    });
    if (!started || !printer.Started()) {
        *error = "the contending print's thread or event could not be made (" + DescribeSystemError(GetLastError()) +
                 ")";
        return false;
    }
    WaitForSingleObject(started.Get(), INFINITE);
    Sleep(leadMs);
    StatusRecord status{};
    status.Size = sizeof status;
    const bool asked =
        Guarded("GetStatus while another thread prints", [&] { driver.GetStatus(handle, &status); }, error);
    printer.Join();
    if (asked && !printed)
        *error = printError;
    return asked && printed;
}

// The task asks for the status while another thread prints, until it had to wait for the
// printer's lock: the task library gave it the baton again.
bool WaitForAPrinterInUse(const DriverExports& driver, std::int32_t handle,
                          tasklib::control::TaskGetSwitchCountFn switches, std::string* error)
{
    for (int attempt = 0; attempt < kContendingAttempts; ++attempt) {
        const std::int32_t before = switches();
        if (!StatusWhileAnotherThreadPrints(driver, handle, attempt % kContendingPrintLeads, error))
            return false;
        if (switches() != before)
            return true;
    }
    *error = "the status request never had to wait for the printer in use by another thread (" +
             std::to_string(kContendingAttempts) + " tries)";
    return false;
}

// Opens the printers in their order, each handle into *handles; false with *error at the first
// that does not open (the ones before it stay in *handles, to be closed).
bool OpenPrinters(const DriverExports& driver, const DriverCycleSettings& settings, std::vector<std::int32_t>* handles,
                  std::string* error)
{
    for (std::size_t port = 0; port < settings.Devices.size(); ++port) {
        const std::int32_t device = settings.Devices[port];
        std::int32_t handle = -1;
        if (!Guarded("InitPrinter", [&] { handle = driver.InitPrinter(device); }, error))
            return false;
        if (handle < 0) {
            *error = "InitPrinter(" + std::to_string(device) + ") answered " + std::to_string(handle) +
                     ": the printer does not open (the probe bound the device to " + kProbePortDriver + " port " +
                     std::to_string(port) + " in " + settings.ParameterFile + ")";
            return false;
        }
        handles->push_back(handle);
    }
    return true;
}

}  // namespace

bool RunDriverCycle(const DriverCycleSettings& settings, std::string* error)
{
    LoadedLibrary library;
    DriverExports driver;
    if (!library.Load(settings.Dll, error) || !driver.Resolve(library, error))
        return false;
    LoadedLibrary errors;
    if (settings.Raise && !RaiseInvalidHandleReports(errors, error))
        return false;

    std::vector<std::int32_t> handles;
    bool ok = OpenPrinters(driver, settings, &handles, error);
    if (ok && settings.TaskSwitches != nullptr)
        ok = WaitForAPrinterInUse(driver, handles.front(), settings.TaskSwitches, error);
    for (const std::int32_t handle : handles)
        ok = ok && UsePrinter(driver, handle, settings.Raise, error);
    for (const std::int32_t handle : handles) {
        std::string closing;
        if (!Guarded("Done", [&] { driver.Done(handle); }, &closing) && ok) {
            *error = closing;
            ok = false;
        }
    }
    // The driver goes first, then the probe's own hold on the error library.
    library.Free();
    errors.Free();
    return ok;
}

}  // namespace leaks
