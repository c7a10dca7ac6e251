// The configuration units load their libraries on first use; until then there is nothing to
// record at start-up or to release at shut-down.
#include "config/ConfigUnit.h"

namespace config {

void InitSelfNameUnit() {}
void ShutdownParameterUnit() {}
void ShutdownModuleRegistry() {}

}  // namespace config
