// Explaining a library that does not load.
#include "tools/slipctl/LibraryLoadDiagnosis.h"

#include <windows.h>

#include <fstream>
#include <vector>

#include "tools/slipctl/PeImports.h"

namespace slipctl {
namespace {

// Turns a failed library load into a sentence by repeating the search on disk. It first settles
// whether the file is found at all, then whether the system rejected its format, and only then
// reads import tables, following libraries that lie beside their importer. Nothing is loaded here:
// files are only read and looked for. The two limits bound the size of an image read into memory
// and the depth of the import walk.
constexpr std::size_t kLargestImage = 64u * 1024u * 1024u;
constexpr int kImportDepth = 3;

bool ReadImage(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure. The size is checked before the resize, so an oversized file is
    // refused without allocating memory for it.
    if (size < 0 || static_cast<unsigned long long>(size) > kLargestImage)
        return false;
    file.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    // A read that comes up short counts as a failure, so no partly filled image is parsed.
    return static_cast<bool>(file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

// The imports of the library at path that the loader finds neither beside it nor in the
// system's folders, each as "NAME, which FILE imports"; the libraries beside it are looked
// into as well, down to depth.
void MissingImports(const std::string& path, int depth, std::vector<std::string>& missing)
{
    std::string bytes;
    std::vector<std::string> imports;
    std::string ignored;
    // The depth also ends the walk when libraries import each other in a circle. With depth 3 the
    // library itself, its neighbours and their neighbours are read. A file that cannot be read or
    // parsed adds nothing to the list.
    if (depth <= 0 || !ReadImage(path, bytes) || !ReadImportedLibraries(bytes, imports, ignored))
        return;
    const std::string folder = platform::FolderOf(path);
    for (const std::string& name : imports) {
        const std::string beside = folder + "\\" + name;
        // A library beside its importer is present, but its own imports may be missing, so the
        // walk goes into it. Those found in the system's folders are not looked into.
        if (platform::FileExists(beside)) {
            MissingImports(beside, depth - 1, missing);
            continue;
        }
        const std::string windows = platform::WindowsFolder();
        if (platform::FileExists(platform::SystemFolder() + "\\" + name) ||
            platform::FileExists(platform::SixteenBitSystemFolder(windows) + "\\" + name) ||
            platform::FileExists(windows + "\\" + name))
            continue;
        missing.push_back(name + ", which " + path + " imports, is neither beside it nor in the system folder");
    }
}

}  // namespace

// The loader's folder is named only when it is known and differs from the program's, so the same
// folder is not listed twice.
std::string DescribeSearchPlaces(const platform::LibraryFolders& folders, const std::string& loaderName)
{
    std::string text =
        "beside " + platform::FileNameOf(platform::ModuleFileName(nullptr)) + " (" + folders.HostExecutable + ")";
    if (!folders.OwnModule.empty() && folders.OwnModule != folders.HostExecutable)
        text += ", beside " + loaderName + " (" + folders.OwnModule + ")";
    return text + " or in the system's folders (" + folders.System + ", " + folders.SixteenBitSystem + ", " +
           folders.Windows + ")";
}

// The caller must take systemError straight after the failed load, since the file lookups made
// here can replace the thread's last error. The cases go from the most general to the most
// specific, and the first that fits gives the answer.
std::string ExplainLoadFailure(const std::string& name, platform::ModuleHandle loader, unsigned long systemError)
{
    const std::string error = " (system error " + std::to_string(systemError) + ")";
    // Under the standard search the rule's folders were not the ones used, so looking through them
    // would explain nothing.
    if (platform::StandardSearchRequested())
        return name + " does not load by the system's standard search" + error;
    const platform::LibraryFolders folders = platform::SearchFolders(loader);
    const std::string file = platform::FindLibraryFile(name, folders);
    if (file.empty()) {
        std::string places;
        for (const std::string& candidate : platform::LibraryCandidates(name, folders))
            places += (places.empty() ? "" : ", ") + candidate;
        return name + " is not found; looked for " + places;
    }
    if (systemError == ERROR_BAD_EXE_FORMAT)
        return file + " is not a 32-bit Windows library" + error;
    std::vector<std::string> missing;
    MissingImports(file, kImportDepth, missing);
    // An empty list means only that the walk found no gap; the cause may lie deeper than it goes,
    // or in an image it could not read. The system error is then all there is to tell.
    if (missing.empty())
        return file + " does not load" + error;
    std::string text = file + " does not load" + error + ": ";
    for (std::size_t i = 0; i < missing.size(); ++i)
        text += (i == 0 ? "" : "; ") + missing[i];
    return text;
}

}  // namespace slipctl
