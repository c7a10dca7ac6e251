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

}  // namespace slipctl
