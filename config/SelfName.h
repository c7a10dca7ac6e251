// The driver's own module and file name: the file name is the key of the driver's parameters
// and part of messages.
#pragma once

#include <string>
#include <string_view>

#include "config/HostLibraries.h"

namespace config {

// The driver's own file name without directory, as the platform names the module now (at most
// 255 characters of the full name are read); empty when the platform gives no name.
std::string GetSelfFileName();

// The part of a full file name after its last backslash; the whole name without one.
std::string_view FileNameWithoutDirectory(std::string_view fullName);

// The module handle of the driver itself.
ModuleHandle OwnModule();

}  // namespace config
