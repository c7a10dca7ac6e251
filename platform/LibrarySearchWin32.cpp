// Windows half of LibrarySearch.h: the folders of the search, the file it finds, and the
// loading itself.  Only system calls here; the order is LibraryCandidates'.
#include "platform/LibrarySearch.h"

#include <windows.h>

namespace platform {

std::string SystemFolder()
{
    char buffer[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string WindowsFolder()
{
    char buffer[MAX_PATH + 1] = {};
    const UINT n = GetSystemWindowsDirectoryA(buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::string TypedLibraryName(const std::string& name)
{
    if (!NameHasFolder(name) || IsFullPath(name))
        return name;
    char buffer[MAX_PATH + 1] = {};
    const DWORD n = GetFullPathNameA(name.c_str(), sizeof buffer, buffer, nullptr);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : name;
}

LibraryFolders SearchFolders(ModuleHandle loader)
{
    const std::string windows = WindowsFolder();
    return LibraryFolders{FolderOf(ModuleFileName(nullptr)), FolderOf(ModuleFileName(loader)), SystemFolder(),
                          SixteenBitSystemFolder(windows), windows};
}

std::string FindLibraryFile(std::string_view name, const LibraryFolders& folders)
{
    // The first file that is there is the library, as with the system's own search.
    for (const std::string& candidate : LibraryCandidates(name, folders))
        if (FileExists(candidate))
            return candidate;
    return std::string();
}

bool StandardSearchRequested()
{
    char value[8] = {};
    const DWORD n = GetEnvironmentVariableA(kStandardSearchVariable, value, sizeof value);
    return n > 0 && n < sizeof value && IsStandardSearchValue(std::string_view(value, n));
}

LoadedLibrary LoadLibraryByRule(const char* name, ModuleHandle loader)
{
    LoadedLibrary loaded;
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return loaded;
    }
    if (StandardSearchRequested()) {
        loaded.ByStandardSearch = true;
        loaded.Module = LoadLibraryA(name);
        return loaded;
    }
    const std::string file = FindLibraryFile(name, SearchFolders(loader));
    if (!file.empty()) {
        // A full path always (LibraryCandidates), so the altered search is defined: the
        // library's own imports are looked for beside it first.
        loaded.Module = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        return loaded;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return loaded;
}

}  // namespace platform
