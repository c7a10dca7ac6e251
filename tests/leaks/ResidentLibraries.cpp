// The host libraries held for the probe's whole run.
#include "tests/leaks/ResidentLibraries.h"

#include "abi/cfgstore.h"
#include "abi/modreg.h"

namespace leaks {

namespace {

// The parameter library imports the error library, so the error library comes first.
const char* const kHostLibraries[] = {"faultlib32.dll", "TASKLIB32.DLL", cfgstore::kLibraryName, modreg::kLibraryName};

}  // namespace

bool ResidentLibraries::Load(std::string* error)
{
    static_assert(sizeof kHostLibraries / sizeof kHostLibraries[0] == std::tuple_size<decltype(libraries_)>::value,
                  "one hold per host library");
    for (std::size_t i = 0; i < libraries_.size(); ++i) {
        if (!libraries_[i].Load(kHostLibraries[i], error)) {
            for (LoadedLibrary& library : libraries_)
                library.Free();
            return false;
        }
    }
    return true;
}

std::string ResidentLibraries::Names()
{
    std::string names;
    for (const char* name : kHostLibraries)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

}  // namespace leaks
