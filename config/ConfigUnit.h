// Shut-down steps of the configuration units: the parameter library and the module registry
// (both are loaded on first use, so start-up has no step of theirs).
#pragma once

namespace config {

// Releases the parameter library, when it was loaded.
void ShutdownParameterUnit();
// Frees the module registry, when it was loaded; the last step of shut-down.
void ShutdownModuleRegistry();

}  // namespace config
