// Where a library that the driver or a host library loads at run time is looked for.
//
// A name without a folder is looked for, each time by its full path, in the host executable's
// folder, then in the folder of the module that loads it (the driver's own folder), then in the
// Windows system folder: never in the current directory or along PATH, which a person or a
// program may fill with anything (a planted library would run inside the host).  A name with a
// folder is loaded from there only.  A host that keeps its libraries on PATH opts in to the
// system's standard search with the environment variable SP298_STANDARD_DLL_SEARCH=1; each
// library loaded that way is then named in a report by whoever loaded it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The environment variable of the opt-in, and the value that turns it on.
constexpr const char* kStandardSearchVariable = "SP298_STANDARD_DLL_SEARCH";
constexpr std::string_view kStandardSearchOn = "1";

// The folders of the search, each without a trailing backslash ("" when unknown: skipped).
struct LibraryFolders {
    std::string HostExecutable;
    std::string OwnModule;
    std::string System;
};

// True when the name holds a folder: a backslash, a slash or a drive colon.
bool NameHasFolder(std::string_view name);

// The folder part of a full file name, without its trailing backslash ("" when there is none).
std::string FolderOf(std::string_view fileName);

// The file name part of a path, after its last backslash, slash or drive colon (the whole path
// when it has none): what the driver keys its parameters by, taken from its module's full name.
std::string FileNameOf(std::string_view path);

// The full file names a library name is tried at, in order: the name itself when it holds a
// folder; otherwise the name in each known folder of the search, a folder named twice tried
// once.
std::vector<std::string> LibraryCandidates(std::string_view name, const LibraryFolders& folders);

// Whether the opt-in's value turns it on.
bool IsStandardSearchValue(std::string_view value);

// --- Windows (LibrarySearchWin32.cpp) ---

// The module that loads: its folder is the second of the search.
using ModuleHandle = void*;

struct LoadedLibrary {
    ModuleHandle Module = nullptr;
    bool ByStandardSearch = false;  // the opt-in was on: the system searched
};

// The folders of the search for a library that loader loads (null: the host executable).
LibraryFolders SearchFolders(ModuleHandle loader);

// The Windows system folder, without a trailing backslash ("" when the system gives none).
std::string SystemFolder();

// True when path names a file (not a folder) that is there.
bool FileExists(const std::string& path);

// The file the search in folders takes for name: the first of LibraryCandidates that is there
// ("" when none is).
std::string FindLibraryFile(std::string_view name, const LibraryFolders& folders);

// Loads name by the rule above.  On failure the module is null and the thread's last error is
// the system's error for the first candidate that exists (ERROR_MOD_NOT_FOUND, 126, when none
// does), as LoadLibraryA would leave it.
LoadedLibrary LoadLibraryByRule(const char* name, ModuleHandle loader);

// Whether the process opted in to the standard search.
bool StandardSearchRequested();

// The module's full file name ("" when the system gives none).
std::string ModuleFileName(ModuleHandle module);

}  // namespace platform
