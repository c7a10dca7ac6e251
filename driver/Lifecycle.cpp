// Start-up and shut-down order of the units.
#include "driver/Lifecycle.h"

#include "config/ConfigUnit.h"
#include "diagnostics/ErrorReporting.h"
#include "driver/EntryPoints.h"
#include "driver/InputCallback.h"
#include "format/FormatterUnit.h"
#include "tasks/TaskUnit.h"

namespace driver {

void StartDriver(const DeviceClass& deviceClass)
{
    diagnostics::InitErrorReporting();
    format::InitFormatterUnit();
    tasks::InitTaskUnit();
    InitEntryPoints();
    // The printer model's step: the class that InitPrinter opens.
    SetDeviceClass(deviceClass);
}

void StopDriver() noexcept
{
    // Runs inside the library's entry routine: a host library that raises in one step (every
    // call into one is guarded, so its exception arrives here as a C++ exception) must neither
    // skip the steps after it nor reach the loader.
    const auto step = [](void (*shutdown)()) noexcept {
        try {
            shutdown();
        } catch (...) {
        }
    };
    step(CloseAll);
    step(ReleaseInputTargets);
    step(tasks::ShutdownTaskUnit);
    step(config::ShutdownParameterUnit);
    step(config::ShutdownModuleRegistry);
}

}  // namespace driver
