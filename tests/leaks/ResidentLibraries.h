// The host libraries a host environment loads once and keeps for its whole run: the error
// library, the task library, the parameter library and the module registry.  With them held,
// a driver that is loaded and freed again and again finds them already there at each load and
// leaves them behind at each unload, so whatever they keep per load stays in the process.
// Windows code only.
#pragma once

#include <array>
#include <string>

#include "tests/leaks/LoadedLibrary.h"

namespace leaks {

class ResidentLibraries {
public:
    // Loads them in the order a host does (each one's own imports first), by name from the
    // probe's folder; false with *error naming the one that does not load (the ones loaded
    // before it are freed again).
    bool Load(std::string* error);

    // "faultlib32.dll, TASKLIB32.DLL, CFGSTORE.DLL, MODREG.DLL"
    static std::string Names();

private:
    std::array<LoadedLibrary, 4> libraries_;
};

}  // namespace leaks
