// Why a printer did not open, found by walking the driver's own path again: the parameter
// library, the parameter file (read by the stand-in CFGSTORE.DLL's parser), the section and
// port binding of the device, the port driver library (loaded by the driver's search rule),
// what its open answers, and the error library's reports of the run.  Windows code only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/LibrarySearch.h"
#include "tools/slipctl/ErrorLibraryReports.h"

namespace slipctl {

// The lines of the diagnosis, each ending with a line end, indented under the failure line.
std::string DiagnoseOpenFailure(platform::ModuleHandle driver, std::int32_t device, const ErrorLibraryReports& reports);

// The parameter file the stand-in CFGSTORE.DLL reads for this process, and why that one.
struct ParameterFileChoice {
    std::string Path;
    std::string Why;  // "named by CFGSTORE_FILE" or "beside slipctl.exe"
};
ParameterFileChoice CurrentParameterFile();

// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);

}  // namespace slipctl
