// The library mode's cycle.
#include "tests/leaks/LibraryCycle.h"

#include "tests/leaks/LoadedLibrary.h"

namespace leaks {

bool RunLibraryCycle(const std::string& dll, std::string* error)
{
    LoadedLibrary library;
    return library.Load(dll, error);
}

}  // namespace leaks
