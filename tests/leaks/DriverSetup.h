// What the driver mode prepares once before its cycles: a parameter file binding each device to
// a port of the capture port driver (the first to port 0, the next to port 1, ...), settings of
// the error library, and the environment variables that point the stand-in libraries at them
// and at the probe's folder for their output.  Everything is undone when the owner ends.  Windows code only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/leaks/ProbeFolder.h"

namespace leaks {

// The port driver the probe binds the printer to.
constexpr const char* kProbePortDriver = "capture.dll";

class DriverSetup {
public:
    // Writes cfgstore.ini (for the device at place i of devices [NAME DEVICE] with
    // port = capture.dll i, NAME the file name of dll) and faultlib32.ini (default rule log)
    // into a fresh probe folder, and sets CFGSTORE_FILE, FAULTLIB32_INI, FAULTLIB32_LOG and
    // CAPTURE_FOLDER; false with *error saying what failed.
    bool Prepare(const std::string& dll, const std::vector<std::int32_t>& devices, std::string* error);
    const std::string& ParameterFile() const noexcept { return parameterFile_; }

private:
    ProbeFolder folder_;
    std::string parameterFile_;
    std::vector<std::unique_ptr<ScopedVariable>> variables_;  // put back before the folder goes
};

}  // namespace leaks
