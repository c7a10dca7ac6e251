// Finding why a printer did not open.
#include "tools/slipctl/OpenDiagnosis.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "abi/portdriver.h"
#include "hostenv/cfgstore/core/ParameterStore.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "hostenv/common/win32/TextFiles.h"
#include "platform/SehGuard.h"
#include "tools/slipctl/DriverReading.h"
#include "tools/slipctl/LibraryLoadDiagnosis.h"
#include "tools/slipctl/NearestName.h"
#include "tools/slipctl/ParameterFileChoice.h"
#include "tools/slipctl/ParameterFileView.h"
#include "tools/slipctl/PortWords.h"

namespace slipctl {
namespace {

// Retraces what opening a printer depends on: the parameter library, the parameter file, the
// device's section, its port binding and finally the port driver, whose open is called once more.
// Each step needs the one before it, so the explanation stops at the first that fails. Every
// outcome ends with the error library's reports. These two limits keep a badly damaged or very
// long parameter file from flooding the text.
constexpr std::size_t kFaultsShown = 10;
constexpr std::size_t kSectionsListed = 5;

// The parameter library: the driver loads it once and keeps it.
std::string ParameterLibraryProblem(platform::ModuleHandle driver)
{
    // An empty answer means no problem here, and the caller goes on to the parameter file.
    if (GetModuleHandleA("CFGSTORE.DLL") != nullptr)
        return std::string();
    const platform::LoadedLibrary loaded = platform::LoadLibraryByRule("CFGSTORE.DLL", driver);
    // Taken at once, before another system call can replace the error of the load.
    const DWORD failure = GetLastError();
    if (loaded.Module != nullptr) {
        // Gives back the reference of this trial load, so the diagnosis does not leave the library
        // in the process.
        FreeLibrary(static_cast<HMODULE>(loaded.Module));
        return "  the parameter library CFGSTORE.DLL was not loaded by the driver (is MODREG.DLL refusing it?)\n";
    }
    return "  the parameter library does not load, so the driver reads no port binding: " +
           ExplainLoadFailure("CFGSTORE.DLL", driver, failure) + "\n";
}

// Where the file's section for the device is, or the nearest one that a driver reads (sets 0 to
// 255, the device numbers); a section of another set is named as such.
std::string NoSection(const ParameterFileView& view, const std::string& wanted)
{
    std::string text = "  it has no section " + wanted;
    if (view.Sections.empty())
        return text + ", and no section at all\n";
    // names and read grow together, so an index that NearestName returns for one is valid for the
    // other. The pointers in read lead into view.Sections, which must not change meanwhile.
    std::vector<std::string> names;
    std::vector<const SectionLine*> read;
    std::string unread;
    for (const SectionLine& section : view.Sections) {
        // Such sections stay out of the candidates, so the hint cannot point to one that no driver
        // reads. They are mentioned after it instead.
        if (section.Set < 0 || section.Set > kLargestDeviceNumber) {
            unread += "; " + SectionName(section) + " at line " + std::to_string(section.Line) +
                      " is read by no driver (sets are device numbers, 0 to 255)";
            continue;
        }
        names.push_back(SectionName(section));
        read.push_back(&section);
    }
    // If "[sp298.dll 1]" is wanted and the file has "[sp298.dll 0]", one changed character is near
    // enough and that section is suggested. A negative answer means nothing is close, and the
    // sections are listed instead.
    const int nearest = NearestName(wanted, names);
    if (nearest >= 0)
        return text + "; the nearest is " + names[static_cast<std::size_t>(nearest)] + " at line " +
               std::to_string(read[static_cast<std::size_t>(nearest)]->Line) + unread + "\n";
    if (!names.empty()) {
        text += "; it has";
        for (std::size_t i = 0; i < names.size() && i < kSectionsListed; ++i)
            text += (i == 0 ? " " : ", ") + names[i] + " (line " + std::to_string(read[i]->Line) + ")";
        // With 7 sections the first 5 are listed, followed by "and 2 more".
        if (names.size() > kSectionsListed)
            text += " and " + std::to_string(names.size() - kSectionsListed) + " more";
    }
    return text + unread + "\n";
}

// Loads the port driver by the driver's rule and asks its open again.
std::string PortDriver(platform::ModuleHandle driver, const std::string& driverName, const DriverReading& reading)
{
    // Passing the driver as the loader makes the search use the driver's folder, so the same file
    // should be found as when the driver loads it.
    const platform::LoadedLibrary loaded = platform::LoadLibraryByRule(reading.PortLibrary.c_str(), driver);
    const DWORD failure = GetLastError();
    if (loaded.Module == nullptr)
        return "  the port driver does not load: " + ExplainLoadFailure(reading.PortLibrary, driver, failure) + "\n";
    const auto module = static_cast<HMODULE>(loaded.Module);
    std::string text = "  the port driver loads from " + platform::ModuleFileName(loaded.Module) + "\n";
    const auto open = hostenv::win32::ResolveExport<portdriver::OpenFn>(module, "InitPrinter");
    const auto close = hostenv::win32::ResolveExport<portdriver::HandleFn>(module, "Close");
    // Without an open function there is nothing to call, but the text still says where the library
    // came from. A missing Close is tolerated and only means that a port opened below is not
    // closed through it.
    if (open == nullptr) {
        text += "  it exports no InitPrinter, so " + driverName + " cannot open a port with it\n";
    } else {
        std::int32_t answer = -1;
        platform::SehRecord raised{};
        const std::string call = "  its InitPrinter(" + HexWord(reading.PortWord) + ", " +
                                 std::to_string(reading.Settings.LineSpeed) + " bit/s), asked again now, ";
        // The open runs foreign code, so an exception it raises is caught and becomes part of the
        // explanation. The answer is meaningful only when the guard reports success.
        if (!platform::SehGuarded([&] { answer = open(reading.PortWord, reading.Settings.LineSpeed); }, &raised)) {
            text += call + "raised the structured exception " + HexWord(raised.Code) + "\n";
        } else {
            text += call + DescribeOpenAnswer(reading.PortLibrary, reading.PortWord, reading.Settings.LineSpeed, answer) +
                    "\n";
            // A non-negative answer is a handle: this time the port did open. It is closed again
            // so that the diagnosis does not keep the port occupied.
            if (answer >= 0 && close != nullptr)
                platform::SehGuarded([&] { close(answer); }, nullptr);
        }
    }
    // Must stay the last step, because open and close point into this module.
    FreeLibrary(module);
    return text;
}

}  // namespace

// Call this after InitPrinter has failed and while the driver is still loaded, since the driver's
// handle gives both its name and the folder for the searches. It is not a passive look: the port
// driver may be loaded and the port opened for a moment.
std::string DiagnoseOpenFailure(platform::ModuleHandle driver, std::int32_t device, const ErrorLibraryReports& reports)
{
    // The section is looked up by the file name of the module really loaded, so a renamed driver
    // needs a section with its new name.
    const std::string driverName = platform::FileNameOf(platform::ModuleFileName(driver));
    std::string text = ParameterLibraryProblem(driver);
    if (!text.empty())
        return text + DescribeReports(reports);

    const ParameterFileChoice file = CurrentParameterFile();
    text += "  parameter file: " + file.Path + " (" + file.Why + ")\n";
    if (!platform::FileExists(file.Path)) {
        text += "  it does not exist, so no port is bound: write one (samples/cfgstore.ini shows how)\n";
        return text + DescribeReports(reports);
    }
    // No content stands for a failed read as well as for a file over the limit, so the message
    // names both causes.
    const std::optional<std::string> content = hostenv::win32::TextFiles(cfgstore::kMaxParameterFileBytes).Read(file.Path);
    if (!content) {
        text += "  it cannot be read, or it is larger than the " +
                std::to_string(cfgstore::kMaxParameterFileBytes) + " bytes the parameter library reads\n";
        return text + DescribeReports(reports);
    }
    const ParameterFileView view = ReadParameterFileView(*content);
    // Skipped lines are listed before the section is looked for, because a faulty line can be the
    // very reason why a section or binding seems to be missing. Of 13 faults, 10 are shown and the
    // rest become "and 3 more lines it skips".
    for (std::size_t i = 0; i < view.Parsed.Faults.size() && i < kFaultsShown; ++i) {
        const cfgstore::LineFault& fault = view.Parsed.Faults[i];
        text += "  " + file.Path + ":" + std::to_string(fault.Line) + ": " + fault.Reason +
                " (the parameter library skips this line)\n";
    }
    if (view.Parsed.Faults.size() > kFaultsShown)
        text += "  and " + std::to_string(view.Parsed.Faults.size() - kFaultsShown) + " more lines it skips\n";

    // Built in the form of a section header, so that it can be compared with the names of the
    // sections in the file and shown to the user as it should be written.
    const std::string wanted = "[" + driverName + " " + std::to_string(device) + "]";
    const int section = view.FindSection(driverName, device);
    if (section < 0)
        return text + NoSection(view, wanted) + DescribeReports(reports);
    // The line is left open here; the missing binding or the description of the port completes it.
    text += "  section " + wanted + " at line " + std::to_string(view.Sections[static_cast<std::size_t>(section)].Line);
    // Entry number -1 is the port binding.
    const EntryLine* binding = view.FindEntry(static_cast<std::size_t>(section), -1);
    if (binding == nullptr) {
        text += ", but it binds no port: add a line such as  port = SERIAL.DLL 0  (COM1)\n";
        return text + DescribeReports(reports);
    }
    // The device number serves as the set number. From here on the values are those the driver
    // itself would get, not the text of the line.
    const DriverReading reading = ReadDriverParameters(view.Parsed.Parameters, driverName, device);
    // Empty when the word has no port name to show; the parentheses are then left out.
    const std::string portName = PortNameOf(reading.PortLibrary, reading.PortWord);
    text += ", port binding at line " + std::to_string(binding->Line) + ": " + reading.PortLibrary + " " +
            HexWord(reading.PortWord) + (portName.empty() ? "" : " (" + portName + ")") + "\n";
    return text + PortDriver(driver, driverName, reading) + DescribeReports(reports);
}

}  // namespace slipctl
