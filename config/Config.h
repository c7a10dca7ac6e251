// The configuration unit's interface to the rest of the driver: managed library loading and
// parameter access on the process-wide registry and parameter library, and (SelfName.h) the
// driver's own file name.  The state is set on first use and only read afterwards; no lock
// guards it (first use comes from device creation, which the host never runs beside another
// entry point).
#pragma once

#include <cstdint>
#include <string_view>

#include "config/HostLibraries.h"
#include "config/SelfName.h"  // GetSelfFileName

namespace config {

class ModuleRegistry;
class ParameterLibrary;

// Loads a library through the module registry, or plainly without one; null on failure (an
// empty name, a refusal by the registry, a failed load).
ModuleHandle LoadManagedLibrary(std::string_view name, std::string_view description, std::int32_t kind);
// Gives back a library of LoadManagedLibrary; a null handle is passed on unchanged.  True when
// released.
bool FreeManagedLibrary(ModuleHandle module);

// One parameter of a set (the caller's device number); false when absent, and then the
// output is not to be read.
bool GetParamInt(std::int32_t set, std::int32_t number, std::int32_t& value);
// text: a 256-byte pstr buffer; max: the most characters it takes (callers pass 255).
bool GetParamText(std::int32_t set, std::int32_t number, std::uint8_t* text, std::int32_t max);
// The port driver's file name (a pstr into libraryName) and the port word of a set.
bool GetPortBinding(std::int32_t set, std::uint8_t* libraryName, std::int32_t max, std::uint32_t& portWord);

// The process-wide instances behind the functions above.
ModuleRegistry& ManagedLibraries();
ParameterLibrary& Parameters();

}  // namespace config
