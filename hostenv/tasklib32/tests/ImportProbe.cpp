// A library linked against TASKLIB32.DLL's import library: it imports the task library by
// name at load time, exactly like the driver.
#include "hostenv/tasklib32/Exports.h"

// ProbeTaskHandle (TASKLIB32_IMPORT_PROBE.1): the task library's GetTaskHandle, called through
// the import.
extern "C" std::int32_t SP_STDCALL ProbeTaskHandle()
{
    return GetTaskHandle();
}
