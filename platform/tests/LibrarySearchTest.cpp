// The order in which a library name is tried: the host executable's folder, the loading
// module's folder, the system folder; a name with a folder only there; never the current
// directory or PATH.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LibrarySearch.h"

using platform::LibraryCandidates;
using platform::LibraryFolders;

// Compares the search functions of platform/LibrarySearch.h with tables of literal names and
// folders, so no library has to exist on disk. Lists are compared whole, so a path that is
// missing, extra or out of order fails its row, and the row's Why or Path names it in the output.
TEST(LibrarySearch, ABareNameIsTriedInTheThreeFoldersAndNowhereElse)
{
    const LibraryFolders all{"C:\\Pos", "C:\\Pos\\Drivers", "C:\\Windows\\system32"};
    struct Row {
        const char* Why;
        const char* Name;
        LibraryFolders Folders;
        std::vector<std::string> Tried;
    };
    // C:\Pos and c:\POS differ in case alone and count as one folder; the path keeps the first
    // spelling, so three folders give two paths.
    const Row rows[] = {
        {"three folders in order", "CFGSTORE.DLL", all,
         {"C:\\Pos\\CFGSTORE.DLL", "C:\\Pos\\Drivers\\CFGSTORE.DLL", "C:\\Windows\\system32\\CFGSTORE.DLL"}},
        {"the driver beside the host: its folder once", "capture.dll",
         {"C:\\Pos", "c:\\POS", "C:\\Windows\\system32"},
         {"C:\\Pos\\capture.dll", "C:\\Windows\\system32\\capture.dll"}},
        {"an unknown folder is skipped", "MODREG.DLL", {"", "D:\\Drv", "C:\\Windows\\system32"},
         {"D:\\Drv\\MODREG.DLL", "C:\\Windows\\system32\\MODREG.DLL"}},
        {"a full path is loaded from there only", "C:\\Other\\SERIAL.DLL", all, {"C:\\Other\\SERIAL.DLL"}},
        {"a relative path too", "ports\\SERIAL.DLL", all, {"ports\\SERIAL.DLL"}},
        {"a slash counts as a folder", "ports/SERIAL.DLL", all, {"ports/SERIAL.DLL"}},
        {"a drive-relative name too", "D:SERIAL.DLL", all, {"D:SERIAL.DLL"}},
        {"an empty name is tried nowhere", "", all, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LibraryCandidates(row.Name, row.Folders), row.Tried) << row.Why;
}

TEST(LibrarySearch, FileNameOfAPath)
{
    struct Row {
        const char* Path;
        const char* Name;
    };
    // The name starts after the last backslash, slash or colon, so a path that ends in a separator
    // has an empty name.
    for (const Row row : {Row{"C:\\Pos\\sp298.dll", "sp298.dll"}, Row{"C:/Pos/sp298.dll", "sp298.dll"},
                          Row{"C:sp298.dll", "sp298.dll"}, Row{"sp298.dll", "sp298.dll"}, Row{"C:\\Pos\\", ""},
                          Row{"", ""}})
        EXPECT_EQ(platform::FileNameOf(row.Path), row.Name) << row.Path;
}

TEST(LibrarySearch, FolderOfAFileNameAndTheOptIn)
{
    EXPECT_EQ(platform::FolderOf("C:\\Pos\\host.exe"), "C:\\Pos");
    // The separator is left off even at a root, giving C: here; a bare name has the empty folder,
    // which LibraryCandidates skips.
    EXPECT_EQ(platform::FolderOf("C:\\host.exe"), "C:");
    EXPECT_EQ(platform::FolderOf("host.exe"), "");
    EXPECT_TRUE(platform::IsStandardSearchValue("1"));
    for (const char* off : {"", "0", "yes", "true", " 1"})
        EXPECT_FALSE(platform::IsStandardSearchValue(off)) << '"' << off << '"';
}
