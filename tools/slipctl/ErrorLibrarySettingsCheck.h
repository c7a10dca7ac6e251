// `slipctl check` on the error library's settings file (faultlib32.ini of the stand-in
// faultlib32.dll, which the driver imports): a file in UTF-16 and the like, every line the
// library skips, and every value that reads otherwise since a blank followed by '#' or ';'
// starts a comment after it (before, the file had comments on lines of their own only).
// Read with the library's own parser.  Platform-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/slipctl/FileFinding.h"

namespace slipctl {

std::vector<FileFinding> CheckErrorLibrarySettings(const std::string& path, std::string_view text);

}  // namespace slipctl
