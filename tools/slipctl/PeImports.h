// The libraries a Windows image (PE32 or PE32+) imports at load time, read from the file's
// bytes: to name the one that is missing when a library does not load.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace slipctl {

// The imported library names in the order of the import directory.  False with error set when
// the bytes are not a PE image or its import directory lies outside them.
bool ReadImportedLibraries(std::string_view image, std::vector<std::string>& names, std::string& error);

}  // namespace slipctl
