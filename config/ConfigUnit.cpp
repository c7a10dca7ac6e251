// Shut-down steps of the configuration units.  The libraries themselves are loaded on first
// use.
#include "config/ConfigUnit.h"

#include "config/Config.h"
#include "config/ModuleRegistry.h"
#include "config/ParameterLibrary.h"

namespace config {

void ShutdownParameterUnit() { Parameters().Shutdown(); }

void ShutdownModuleRegistry() { ManagedLibraries().Shutdown(); }

}  // namespace config
