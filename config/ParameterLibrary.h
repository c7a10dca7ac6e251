// Parameter access: every setting of the driver is a numbered parameter of a parameter set,
// held by the parameter library CFGSTORE.DLL under the driver's own file name.
#pragma once

#include <cstdint>

#include "config/HostLibraries.h"

namespace config {

class ModuleRegistry;

// The parameter library's module and its GetParamValue entry.  The driver keeps one for the
// whole process (Parameters()); tests make their own.  Each request first loads the library
// through the registry while it is not loaded (so a failed load is tried again at the next
// request) and looks up GetParamValue once, right after a successful load.
//
// Every request answers false and leaves its outputs untouched when the library or its entry
// is missing.  Otherwise it answers the library's result; after a false result the outputs
// hold whatever the library left in them.  The key is the driver's file name at the time of
// the request.
class ParameterLibrary {
public:
    explicit constexpr ParameterLibrary(ModuleRegistry& registry) : registry_(registry) {}
    ParameterLibrary(const ParameterLibrary&) = delete;
    ParameterLibrary& operator=(const ParameterLibrary&) = delete;

    // The integer of parameter `number` of `set`.
    bool GetInt(std::int32_t set, std::int32_t number, std::int32_t& value);
    // The text of parameter `number` of `set` into a pstr buffer of at most max characters.
    bool GetText(std::int32_t set, std::int32_t number, std::uint8_t* text, std::int32_t max);
    // The port binding of `set`: the port driver's file name and the port word.
    bool GetPortBinding(std::int32_t set, std::uint8_t* libraryName, std::int32_t max, std::uint32_t& portWord);

    // Gives the library back to the registry when it was loaded; shut-down, before the
    // registry itself is freed.
    void Shutdown();

    ModuleHandle LibraryModule() const { return module_; }

private:
    cfgstore::GetParamValueFn Entry();
    bool Call(cfgstore::GetParamValueFn entry, std::int32_t set, std::int32_t number, std::int32_t* value,
              std::uint8_t* text, std::int32_t max);

    ModuleRegistry& registry_;
    ModuleHandle module_ = nullptr;
    cfgstore::GetParamValueFn entry_ = nullptr;
};

}  // namespace config
