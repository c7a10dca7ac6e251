// Start-up and shut-down order of the units.
#include "driver/Lifecycle.h"

#include "config/ConfigUnit.h"
#include "diagnostics/ErrorReporting.h"
#include "driver/EntryPoints.h"
#include "format/FormatterUnit.h"
#include "model/ModelUnit.h"
#include "tasks/TaskUnit.h"

namespace driver {

void StartDriver()
{
    config::InitSelfNameUnit();
    diagnostics::InitErrorReporting();
    format::InitFormatterUnit();
    tasks::InitTaskUnit();
    InitEntryPoints();
    model::InitModelUnit();
}

void StopDriver()
{
    CloseAll();
    tasks::ShutdownTaskUnit();
    config::ShutdownParameterUnit();
    config::ShutdownModuleRegistry();
}

}  // namespace driver
