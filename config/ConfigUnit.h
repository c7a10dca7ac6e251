// Start-up and shut-down steps of the configuration units: the self-name unit, the parameter
// library and the module registry.
#pragma once

namespace config {

// Records the host executable's module handle where the system needs it.
void InitSelfNameUnit();
// Releases the parameter library, when it was loaded.
void ShutdownParameterUnit();
// Frees the module registry, when it was loaded; the last step of shut-down.
void ShutdownModuleRegistry();

}  // namespace config
