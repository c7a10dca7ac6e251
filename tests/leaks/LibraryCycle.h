// One cycle of the library mode: load the library and free it, nothing else.  Windows code only.
#pragma once

#include <string>

namespace leaks {

// True when the library loaded (and was freed again); false with *error naming the file and
// the system error.
bool RunLibraryCycle(const std::string& dll, std::string* error);

}  // namespace leaks
