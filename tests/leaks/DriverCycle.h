// One cycle of the driver mode, as a host runs it per job: load the driver (which brings its
// load-time imports faultlib32.dll and TASKLIB32.DLL with it when the process does not hold
// them), open the printers, on each print a slip, read the status, open the drawer and ask for
// the status of a handle no printer has, close the printers and free the driver.  Every call
// into the driver or the error library runs under the structured-exception guard.  Windows
// code only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostenv/tasklib32/TaskControl.h"

namespace leaks {

struct DriverCycleSettings {
    std::string Dll;
    std::vector<std::int32_t> Devices;  // opened in this order; the one at place i is bound to port i
    // The error library's rule for the invalid handle's report (3654) is set to raise through
    // faultlib32.dll's control exports, which the probe then loads itself for the cycle; the
    // driver leaves GetStatus with its structured exception.  Without it the report is only
    // logged.
    bool Raise = false;
    // Set when the probe's thread is a task of the task library (its switch count): before the
    // printers are used, the first printer's status is asked for while another thread prints a
    // long buffer on it, again until the count shows that the task had to wait for the
    // printer's lock (which a task does through the driver's wait thread).
    tasklib::control::TaskGetSwitchCountFn TaskSwitches = nullptr;
    std::string ParameterFile;  // named in the message when the printer does not open
};

// True when every step did what it should; false with *error saying which step failed (the
// first that did).  Every printer opened is closed and every library the cycle loaded is freed
// on every path.
bool RunDriverCycle(const DriverCycleSettings& settings, std::string* error);

}  // namespace leaks
