// Where a library that the driver or a host library loads at run time is looked for.
//
// A name without a folder is looked for, each time by its full path, in the host executable's
// folder, then in the folder of the module that loads it (the driver's own folder), then in the
// folders the system's own safe search has after the program's folder, in its order: the
// system folder, the 16-bit system folder and the Windows folder (only administrators may write
// there).  Never in the current directory or along PATH, which a person or a program may fill
// with anything (a planted library would run inside the host).
//
// A full path (C:\Pos\x.dll, \\server\share\x.dll) is loaded from there only.  Any other name
// with a folder (sub\x.dll, .\x.dll, ..\x.dll, \Pos\x.dll, D:x.dll) is taken as if the current
// directory were the host executable's folder, then the driver's: ".." steps up from that
// folder (never above its drive's root or its share), a name that starts at a root is on that
// folder's drive, and a name after another drive's letter is at the root of that drive.
//
// A host that keeps its libraries on PATH opts in to the system's standard search with the
// environment variable SP298_STANDARD_DLL_SEARCH=1; each library loaded that way is then named
// in a report by whoever loaded it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The environment variable of the opt-in, and the value that turns it on.
constexpr const char* kStandardSearchVariable = "SP298_STANDARD_DLL_SEARCH";
constexpr std::string_view kStandardSearchOn = "1";

// The folders of the search, in its order, each without a trailing backslash ("" when
// unknown: skipped).
struct LibraryFolders {
    std::string HostExecutable;
    std::string OwnModule;
    std::string System;            // system32
    std::string SixteenBitSystem;  // "System" in the Windows folder
    std::string Windows;           // the shared one
};

// True when the name holds a folder: a backslash, a slash or a drive colon.
bool NameHasFolder(std::string_view name);

// True when the name is a full path: a drive letter, colon and separator, or two separators
// (a share, or the \\?\ and \\.\ forms).  Whatever else holds a folder is relative.
bool IsFullPath(std::string_view name);

// A relative name taken from folder as if it were the current directory (by the rule above),
// "." and ".." folded and every slash a backslash; "" when folder is not a full path.
std::string ResolveFrom(std::string_view folder, std::string_view relative);

// The 16-bit system folder of a Windows folder ("" when that is unknown).
std::string SixteenBitSystemFolder(std::string_view windowsFolder);

// The folder part of a full file name, without its trailing backslash ("" when there is none).
std::string FolderOf(std::string_view fileName);

// The file name part of a path, after its last backslash, slash or drive colon (the whole path
// when it has none): what the driver keys its parameters by, taken from its module's full name.
std::string FileNameOf(std::string_view path);

// The full file names a library name is tried at, in order: a full path itself; a relative
// name resolved from the host executable's folder, then from the loading module's; a bare name
// in each known folder of the search.  A file reached twice is tried once.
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

// The shared Windows folder (also under Terminal Services, where each user may have a
// private one of their own), without a trailing backslash ("" when the system gives none).
std::string WindowsFolder();

// True when path names a file (not a folder) that is there.
bool FileExists(const std::string& path);

// The file the search in folders takes for name: the first of LibraryCandidates that is there
// ("" when none is).
std::string FindLibraryFile(std::string_view name, const LibraryFolders& folders);

// Loads name by the rule above.  On failure the module is null and the thread's last error is
// the system's error for the first candidate that exists (ERROR_MOD_NOT_FOUND, 126, when none
// does), as LoadLibraryA would leave it.
LoadedLibrary LoadLibraryByRule(const char* name, ModuleHandle loader);

// A library name that a person typed (a command-line argument), taken as a shell takes it: a
// relative name with a folder becomes its full path from the current directory; a bare name
// (looked for by the rule above) and a full path stay as they are.  Only for names typed by
// the person running the program, never for names from a host's configuration.
std::string TypedLibraryName(const std::string& name);

// Whether the process opted in to the standard search.
bool StandardSearchRequested();

// The module's full file name ("" when the system gives none).
std::string ModuleFileName(ModuleHandle module);

}  // namespace platform
