// The soak's libraries, parameter file and printers.
#include "tests/soak/SoakHost.h"

#include <fstream>

namespace soak {
namespace {

// Sets up what a soak run prints on: one table binds each device number to a port driver, its
// parameter lines and the profile expected from them. The constructor copies the table into
// Printers, and Prepare writes the same table to the parameter file, so the two agree. Prepare
// must come before Load, and Load before OpenPrinters. Free undoes all but the folder and its
// file, so Load can follow it again without another Prepare.
struct Binding {
    bool Escape;             // capture.dll, else capturenoesc.dll
    const char* Parameters;  // lines of the device number's parameter set
    PrinterProfile Profile;  // what they make of its bytes
};

// Device numbers 0 to 3, bound to the port of the same number.
const Binding kBindings[SoakHost::kPrinters] = {
    {true, "", {1, 0, true}},
    {false, "2 = 0\n9 = 1\n", {0, 1, false}},
    {true, "2 = 0\n", {0, 0, true}},
    {false, "9 = 1\n", {1, 1, false}},
};

}  // namespace

SoakHost::SoakHost()
{
    for (int device = 0; device < kPrinters; ++device) {
        SoakPrinter printer;
        printer.Device = device;
        // These pointers lead to members of this very object, which is one reason a SoakHost
        // cannot be copied.
        printer.Capture = kBindings[device].Escape ? &Capture : &CaptureNoEsc;
        printer.Port = device;
        printer.Profile = kBindings[device].Profile;
        Printers.push_back(printer);
    }
}

bool SoakHost::Prepare(std::string& error)
{
    char temp[MAX_PATH];
    if (GetTempPathA(MAX_PATH, temp) == 0) {
        error = "no folder for temporary files";
        return false;
    }
    // GetTempPathA ends its path with a backslash, so the name is appended directly.
    folder_ = std::string(temp) + "sp298-soak";
    // A folder left by an earlier run makes this call fail without harm; one that cannot be made
    // shows when the file does not open.
    CreateDirectoryA(folder_.c_str(), nullptr);
    const std::string file = folder_ + "\\cfgstore.ini";
    {
        // The stream lives in its own block, so the file is written out and closed before any
        // library is loaded.
        std::ofstream ini(file);
        for (int device = 0; device < kPrinters; ++device)
            ini << "[sp298.dll " << device
                << "]\nport = " << (kBindings[device].Escape ? "capture.dll" : "capturenoesc.dll") << " " << device
                << "\n"
                << kBindings[device].Parameters;
        ini << "[sp298.dll " << kSpareDevice << "]\nport = capture.dll " << kSpareDevice << "\n";
        ini << "[sp298.dll " << kSpareNoEscDevice << "]\nport = capturenoesc.dll " << kSpareNoEscDevice << "\n";
        if (!ini) {
            error = "cannot write " + file;
            return false;
        }
    }
    SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());
    SetEnvironmentVariableA("CAPTURE_FOLDER", folder_.c_str());
    return true;
}

bool SoakHost::Load(std::string& error)
{
    // The driver is loaded last, when the libraries it works with are already in the process. A
    // failure returns with the earlier ones still loaded, and they stay so until Free.
    if (!Errors.Load() || !Tasks.Load()) {
        error = "faultlib32.dll or TASKLIB32.DLL does not load or lacks its control exports";
        return false;
    }
    Tasks.Resolve(WaitSignal, "WaitSignal");
    Tasks.Resolve(PrintAllStacks, "PrintAllStacks");
    if (WaitSignal == nullptr || PrintAllStacks == nullptr) {
        error = "TASKLIB32.DLL lacks WaitSignal or PrintAllStacks";
        return false;
    }
    if (!Capture.Load("capture.dll") || !CaptureNoEsc.Load("capturenoesc.dll")) {
        error = "capture.dll or capturenoesc.dll does not load or lacks its control exports";
        return false;
    }
    if (!Driver.Load("sp298.dll")) {
        error = "sp298.dll does not load or lacks an export (system error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // No error file: write failures are reported by the thousand.
    Errors.SetErrorFile("");
    Capture.SetFolder(folder_.c_str());
    CaptureNoEsc.SetFolder(folder_.c_str());
    return true;
}

void SoakHost::Free()
{
    // The printers are closed while Driver.Done can still be called; the libraries then go in the
    // reverse of the order in Load.
    ClosePrinters();
    Driver.Free();
    CaptureNoEsc.Free();
    Capture.Free();
    Tasks.Free();
    Errors.Free();
    // Both pointers lead into the task library just freed, so they must not outlive it.
    WaitSignal = nullptr;
    PrintAllStacks = nullptr;
}

bool SoakHost::OpenPrinters(std::string& error)
{
    for (SoakPrinter& printer : Printers) {
        // Idle is set before the opening, so that a state left by an earlier part has no say in
        // it.
        printer.Capture->SetIdle(printer.Port);
        printer.Handle = Driver.InitPrinter(printer.Device);
        if (printer.Handle < 1) {
            error = "device number " + std::to_string(printer.Device) + " does not open (InitPrinter answers " +
                    std::to_string(printer.Handle) + ")";
            // Printers opened before the failing one stay open until ClosePrinters, which passes
            // over handles below 1.
            return false;
        }
    }
    return true;
}

void SoakHost::ClosePrinters()
{
    for (SoakPrinter& printer : Printers) {
        if (printer.Handle > 0 && Driver.Done != nullptr)
            Driver.Done(printer.Handle);
        // With the handle back at -1 a second close does nothing, as when the destructor runs
        // after an explicit Free.
        printer.Handle = -1;
    }
}

}  // namespace soak
