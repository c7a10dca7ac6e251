// The order in which a library name is tried (platform-free; the loading is LibrarySearchWin32).
#include "platform/LibrarySearch.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// ASCII only, as drive letters are (and without the C runtime's locale tables).
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "D:" followed by something other than a separator: the current folder of drive D.
bool IsDriveRelative(std::string_view name)
{
    return name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == ':' && (name.size() == 2 || !IsSeparator(name[2]));
}

// The length of the root of a full path: "C:" of "C:\Pos", "\\server\share" of
// "\\server\share\Pos" (and "\\?\C:" of "\\?\C:\Pos"); 0 for any other path.
std::size_t RootLength(std::string_view path)
{
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]))
        return 2;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t end = 2;
        for (int part = 0; part < 2 && end < path.size(); ++part) {
            if (part == 1)
                ++end;  // the separator between server and share
            while (end < path.size() && !IsSeparator(path[end]))
                ++end;
        }
        return end;
    }
    if (path.size() == 2 && IsDriveLetter(path[0]) && path[1] == ':')
        return 2;  // a drive's root as a folder: "C:" of a host installed at C:\ .
    return 0;
}

// The root of a full path, then its folders with "." and ".." folded (".." stops at the root),
// joined by backslashes.
std::string Folded(std::string_view path)
{
    const std::size_t root = RootLength(path);
    std::string result(path.substr(0, root));
    std::replace(result.begin(), result.end(), '/', '\\');
    std::vector<std::string_view> parts;
    std::size_t at = root;
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    for (std::string_view part : parts)
        result.append("\\").append(part);
    return result;
}

std::string Joined(std::string_view folder, std::string_view name)
{
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.remove_suffix(1);
    return std::string(folder) + "\\" + std::string(name);
}

// Adds a candidate not tried yet; only a full path, which the system never looks for
// elsewhere (a drive's root alone is a folder, never a library).
void AddOnce(std::vector<std::string>& candidates, std::string candidate)
{
    if (!IsFullPath(candidate) || RootLength(candidate) == candidate.size())
        return;
    if (std::none_of(candidates.begin(), candidates.end(),
                     [&](const std::string& seen) { return SameText(seen, candidate); }))
        candidates.push_back(std::move(candidate));
}

}  // namespace

bool NameHasFolder(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

bool IsFullPath(std::string_view name)
{
    return (name.size() >= 3 && IsDriveLetter(name[0]) && name[1] == ':' && IsSeparator(name[2])) ||
           (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]));
}

std::string ResolveFrom(std::string_view folder, std::string_view relative)
{
    const std::size_t root = RootLength(folder);
    if (root == 0)
        return std::string();
    if (IsFullPath(relative))
        return Folded(relative);
    if (!relative.empty() && IsSeparator(relative[0]))
        return Folded(std::string(folder.substr(0, root)) + std::string(relative));
    if (IsDriveRelative(relative)) {
        const std::string_view rest = relative.substr(2);
        if (root == 2 && SameText(folder.substr(0, 1), relative.substr(0, 1)))
            return Folded(Joined(folder, rest));
        return Folded(std::string(relative.substr(0, 2)) + "\\" + std::string(rest));
    }
    return Folded(Joined(folder, relative));
}

std::string SixteenBitSystemFolder(std::string_view windowsFolder)
{
    return windowsFolder.empty() ? std::string() : Joined(windowsFolder, "System");
}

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
    if (IsFullPath(name)) {
        candidates.emplace_back(name);
        return candidates;
    }
    if (NameHasFolder(name)) {
        // Never from the current directory: a relative name means the host's folder, then
        // the driver's.
        for (const std::string* folder : {&folders.HostExecutable, &folders.OwnModule})
            if (!folder->empty())
                AddOnce(candidates, ResolveFrom(*folder, name));
        return candidates;
    }
    for (const std::string* folder :
         {&folders.HostExecutable, &folders.OwnModule, &folders.System, &folders.SixteenBitSystem, &folders.Windows})
        if (!folder->empty())
            AddOnce(candidates, Joined(*folder, name));
    return candidates;
}

// The match is exact, so "01" or "1 " does not opt in.
bool IsStandardSearchValue(std::string_view value) { return value == kStandardSearchOn; }

}  // namespace platform
