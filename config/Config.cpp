// The process-wide registry and parameter library, and the unit's functions on them.
#include "config/Config.h"

#include "config/ModuleRegistry.h"
#include "config/ParameterLibrary.h"

namespace config {
namespace {
// Constant-initialised, so they are ready before any constructor of the image runs; their
// destructors release nothing.
ModuleRegistry gRegistry;
ParameterLibrary gParameters{gRegistry};
}  // namespace

ModuleRegistry& ManagedLibraries() { return gRegistry; }
ParameterLibrary& Parameters() { return gParameters; }

ModuleHandle LoadManagedLibrary(std::string_view name, std::string_view description, std::int32_t kind)
{
    return gRegistry.Load(name, description, kind);
}

bool FreeManagedLibrary(ModuleHandle module) { return gRegistry.Free(module); }

bool GetParamInt(std::int32_t set, std::int32_t number, std::int32_t& value)
{
    return gParameters.GetInt(set, number, value);
}

bool GetParamText(std::int32_t set, std::int32_t number, std::uint8_t* text, std::int32_t max)
{
    return gParameters.GetText(set, number, text, max);
}

bool GetPortBinding(std::int32_t set, std::uint8_t* libraryName, std::int32_t max, std::uint32_t& portWord)
{
    return gParameters.GetPortBinding(set, libraryName, max, portWord);
}

}  // namespace config
