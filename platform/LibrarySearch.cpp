// The order in which a library name is tried (platform-free; the loading is LibrarySearchWin32).
#include "platform/LibrarySearch.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// Compares byte by byte without regard to case. The sizes are checked first because std::equal
// takes the length from a alone. A slash and a backslash still count as different.
bool SameFolder(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool NameHasFolder(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

std::string FolderOf(std::string_view fileName)
{
    // A drive colon does not end a folder here: "C:x.dll" gives "", while "C:\x.dll" gives "C:".
    const std::size_t slash = fileName.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string() : std::string(fileName.substr(0, slash));
}

std::string FileNameOf(std::string_view path)
{
    const std::size_t separator = path.find_last_of("\\/:");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::vector<std::string> LibraryCandidates(std::string_view name, const LibraryFolders& folders)
{
    std::vector<std::string> candidates;
    if (name.empty())
        return candidates;
    // There is no fallback to the search folders, even if this file is absent.
    if (NameHasFolder(name)) {
        candidates.emplace_back(name);
        return candidates;
    }
    std::vector<std::string_view> tried;
    for (std::string_view folder : {std::string_view(folders.HostExecutable), std::string_view(folders.OwnModule),
                                    std::string_view(folders.System)}) {
        // An empty folder would otherwise yield "\name", a path at the root of the current drive.
        if (folder.empty())
            continue;
        // The earlier place is kept: if the host and the module share a folder, two candidates
        // remain, that folder's and the system's.
        if (std::any_of(tried.begin(), tried.end(), [&](std::string_view seen) { return SameFolder(seen, folder); }))
            continue;
        tried.push_back(folder);
        candidates.push_back(std::string(folder) + "\\" + std::string(name));
    }
    return candidates;
}

// The match is exact, so "01" or "1 " does not opt in.
bool IsStandardSearchValue(std::string_view value) { return value == kStandardSearchOn; }

}  // namespace platform
