// The soak's host of sp298.dll: a folder of its own for the parameter and capture files, the
// libraries a host loads (the error library, the task library, both capture port drivers and
// the driver, each by name from the program's folder) and the four printers it prints on.
//
// Device numbers 0 to 3 are bound to capture ports 0 to 3, alternately of capture.dll (commands
// through PrintEscapeSeq) and capturenoesc.dll (everything through Print), with print mode base
// and end-of-form option set differently, so that each printer's bytes are its own.  Device
// numbers 4 and 5 are bound to port 4 of capture.dll and port 5 of capturenoesc.dll and are
// only opened aside (for a closed handle, to hold a port driver); device number 6 has no
// binding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi/tasklib32.h"
#include "tests/driver/DriverHost.h"
#include "tests/driver/TaskHost.h"
#include "tests/soak/BufferBuilder.h"
#include "tests/soak/CapturePorts.h"

namespace soak {

struct SoakPrinter {
    int Device = 0;
    CapturePorts* Capture = nullptr;  // the port driver bound to the device number
    std::int32_t Port = 0;
    PrinterProfile Profile;
    std::int32_t Handle = -1;  // while open
};

class SoakHost {
public:
    static constexpr int kPrinters = 4;
    static constexpr int kSpareDevice = 4;        // capture.dll port 4
    static constexpr int kSpareNoEscDevice = 5;   // capturenoesc.dll port 5
    static constexpr int kUnboundDevice = 6;

    SoakHost();
    SoakHost(const SoakHost&) = delete;
    SoakHost& operator=(const SoakHost&) = delete;
    ~SoakHost() { Free(); }

    // Writes the parameter file into the soak's folder and names it (CFGSTORE_FILE) and the
    // folder of the capture files (CAPTURE_FOLDER) for every later load.
    bool Prepare(std::string& error);
    bool Load(std::string& error);
    // Closes what is open and frees every library, the driver first.
    void Free();
    bool Loaded() const { return Driver.Module != nullptr; }

    // Opens device numbers 0 to 3 (each port's capture starts afresh) / closes them.
    bool OpenPrinters(std::string& error);
    void ClosePrinters();

    const std::string& Folder() const { return folder_; }

    testhost::ErrorLibraryControl Errors;
    testhost::TaskLibraryControl Tasks;
    tasklib::WaitSignalFn WaitSignal = nullptr;
    tasklib::PrintAllStacksFn PrintAllStacks = nullptr;
    CapturePorts Capture;
    CapturePorts CaptureNoEsc;
    testhost::DriverExports Driver;
    std::vector<SoakPrinter> Printers;

private:
    std::string folder_;
};

}  // namespace soak
