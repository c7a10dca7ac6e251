// The driver's own module and file name.
#include "config/SelfName.h"

#include <cstdint>

#include "config/Loader.h"

namespace config {
namespace {

// Full file names are read with at most this many characters.
constexpr std::uint32_t kFileNameMax = 255;

// The module's full file name, at most kFileNameMax characters, "" when the platform has none.
std::string FullFileName(ModuleHandle module)
{
    char buffer[kFileNameMax + 1] = {};
    std::uint32_t n = Loader().ModuleFileName(module, buffer, sizeof(buffer));
    if (n > kFileNameMax)
        n = kFileNameMax;
    const std::string_view name(buffer, n);
    return std::string(name.substr(0, name.find('\0')));
}

}  // namespace

std::string_view FileNameWithoutDirectory(std::string_view fullName)
{
    const std::size_t slash = fullName.rfind('\\');
    return slash == std::string_view::npos ? fullName : fullName.substr(slash + 1);
}

std::string GetSelfFileName() { return std::string(FileNameWithoutDirectory(FullFileName(OwnModule()))); }

// Systems of major version 4 and later name a module by its instance handle.  Below 4 the
// handle would have to be looked up in the system's own module records, starting from the host
// executable; this image needs Windows XP (5.1) or later to load at all (its subsystem version
// says so), so the instance is the answer on every system the driver runs on, and nothing
// records the host executable for a walk that could never run.
ModuleHandle OwnModule() { return Loader().OwnInstance(); }

}  // namespace config
