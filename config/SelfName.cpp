// The driver's own module and file name.
#include "config/SelfName.h"

#include <cstdint>

#include "config/Loader.h"

namespace config {
namespace {

// Full file names are read with at most this many characters.
constexpr std::uint32_t kFileNameMax = 255;

ModuleHandle gHostExecutable = nullptr;

bool BelowVersion4() { return (Loader().SystemVersion() & 0xFFu) < 4; }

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
// executable recorded at start-up; this image needs a system of version 4 or later to load at
// all (its subsystem version says so), so that walk could never run and the instance is the
// answer on every system the driver runs on.
ModuleHandle OwnModule() { return Loader().OwnInstance(); }

void RecordHostExecutable()
{
    gHostExecutable = nullptr;
    if (!BelowVersion4())
        return;
    const std::string executable = FullFileName(nullptr);
    gHostExecutable = Loader().ModuleByName(executable.c_str());
}

ModuleHandle HostExecutableModule() { return gHostExecutable; }

}  // namespace config
