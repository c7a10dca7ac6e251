// The order in which a library name is tried: the host executable's folder, the loading
// module's folder, the system folder, the 16-bit system folder, the Windows folder; a full
// path only there; a relative name from the host's folder, then the loading module's; never
// the current directory or PATH.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LibrarySearch.h"

using platform::LibraryCandidates;
using platform::LibraryFolders;

namespace {

const LibraryFolders kAll{"C:\\Pos", "C:\\Pos\\Drivers", "C:\\Windows\\system32", "C:\\Windows\\System", "C:\\Windows"};

}  // namespace

TEST(LibrarySearch, ABareNameIsTriedInTheFiveFoldersAndNowhereElse)
{
    struct Row {
        const char* Why;
        const char* Name;
        LibraryFolders Folders;
        std::vector<std::string> Tried;
    };
    const Row rows[] = {
        {"five folders in order", "CFGSTORE.DLL", kAll,
         {"C:\\Pos\\CFGSTORE.DLL", "C:\\Pos\\Drivers\\CFGSTORE.DLL", "C:\\Windows\\system32\\CFGSTORE.DLL",
          "C:\\Windows\\System\\CFGSTORE.DLL", "C:\\Windows\\CFGSTORE.DLL"}},
        {"the driver beside the host: its folder once", "capture.dll",
         {"C:\\Pos", "c:\\POS", "C:\\Windows\\system32", "C:\\Windows\\System", "C:\\Windows"},
         {"C:\\Pos\\capture.dll", "C:\\Windows\\system32\\capture.dll", "C:\\Windows\\System\\capture.dll",
          "C:\\Windows\\capture.dll"}},
        {"a host kept in the Windows folder: that folder once, first", "SERIAL.DLL",
         {"C:\\Windows", "C:\\Pos", "C:\\Windows\\system32", "C:\\Windows\\System", "C:\\WINDOWS"},
         {"C:\\Windows\\SERIAL.DLL", "C:\\Pos\\SERIAL.DLL", "C:\\Windows\\system32\\SERIAL.DLL",
          "C:\\Windows\\System\\SERIAL.DLL"}},
        {"an unknown folder is skipped", "MODREG.DLL", {"", "D:\\Drv", "C:\\Windows\\system32", "", "C:\\Windows"},
         {"D:\\Drv\\MODREG.DLL", "C:\\Windows\\system32\\MODREG.DLL", "C:\\Windows\\MODREG.DLL"}},
        {"Windows installed at a drive's root", "NETPORT.DLL", {"C:\\Pos", "", "C:\\system32", "C:\\System", "C:"},
         {"C:\\Pos\\NETPORT.DLL", "C:\\system32\\NETPORT.DLL", "C:\\System\\NETPORT.DLL", "C:\\NETPORT.DLL"}},
        {"a folder that is not a full path is never tried", "SERIAL.DLL", {"Pos", "", "", "", "C:\\Windows"},
         {"C:\\Windows\\SERIAL.DLL"}},
        {"an empty name is tried nowhere", "", kAll, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LibraryCandidates(row.Name, row.Folders), row.Tried) << row.Why;
}

TEST(LibrarySearch, AFullPathIsTriedThereOnlyAndARelativeOneFromTheHostsFolderThenTheDrivers)
{
    struct Row {
        const char* Why;
        const char* Name;
        std::vector<std::string> Tried;
    };
    const Row rows[] = {
        {"a full path", "C:\\Other\\SERIAL.DLL", {"C:\\Other\\SERIAL.DLL"}},
        {"a full path with slashes", "C:/Other/SERIAL.DLL", {"C:/Other/SERIAL.DLL"}},
        {"a share", "\\\\server\\pos\\SERIAL.DLL", {"\\\\server\\pos\\SERIAL.DLL"}},
        {"a long path", "\\\\?\\C:\\Other\\SERIAL.DLL", {"\\\\?\\C:\\Other\\SERIAL.DLL"}},
        {"a folder below", "ports\\SERIAL.DLL", {"C:\\Pos\\ports\\SERIAL.DLL", "C:\\Pos\\Drivers\\ports\\SERIAL.DLL"}},
        {"slashes become backslashes", "ports/SERIAL.DLL",
         {"C:\\Pos\\ports\\SERIAL.DLL", "C:\\Pos\\Drivers\\ports\\SERIAL.DLL"}},
        {"the folder itself", ".\\SERIAL.DLL", {"C:\\Pos\\SERIAL.DLL", "C:\\Pos\\Drivers\\SERIAL.DLL"}},
        {"dots inside are folded", "ports\\.\\old\\..\\SERIAL.DLL",
         {"C:\\Pos\\ports\\SERIAL.DLL", "C:\\Pos\\Drivers\\ports\\SERIAL.DLL"}},
        {"up from each folder; one file reached twice is tried once", "..\\SERIAL.DLL",
         {"C:\\SERIAL.DLL", "C:\\Pos\\SERIAL.DLL"}},
        {"never above the drive's root", "..\\..\\..\\..\\SERIAL.DLL", {"C:\\SERIAL.DLL"}},
        {"a rooted name: on that folder's drive", "\\Ports\\SERIAL.DLL", {"C:\\Ports\\SERIAL.DLL"}},
        {"that folder's drive: that folder", "C:SERIAL.DLL", {"C:\\Pos\\SERIAL.DLL", "C:\\Pos\\Drivers\\SERIAL.DLL"}},
        {"the drive in lower case", "c:ports\\SERIAL.DLL",
         {"C:\\Pos\\ports\\SERIAL.DLL", "C:\\Pos\\Drivers\\ports\\SERIAL.DLL"}},
        {"another drive: its root", "D:SERIAL.DLL", {"D:\\SERIAL.DLL"}},
    };
    // Relative names are never looked for in the system's folders.
    for (const Row& row : rows)
        EXPECT_EQ(LibraryCandidates(row.Name, kAll), row.Tried) << row.Why;
}

TEST(LibrarySearch, ARelativeNameFromAShareOrWithoutAnyFolderKnown)
{
    const LibraryFolders share{"\\\\server\\pos\\bin", "", "C:\\Windows\\system32", "C:\\Windows\\System", "C:\\Windows"};
    EXPECT_EQ(LibraryCandidates("..\\..\\..\\SERIAL.DLL", share), std::vector<std::string>{"\\\\server\\pos\\SERIAL.DLL"});
    EXPECT_EQ(LibraryCandidates("\\ports\\SERIAL.DLL", share),
              std::vector<std::string>{"\\\\server\\pos\\ports\\SERIAL.DLL"});
    EXPECT_EQ(LibraryCandidates("C:SERIAL.DLL", share), std::vector<std::string>{"C:\\SERIAL.DLL"});
    // No folder of the host or the driver known: a relative name is tried nowhere, never
    // where the current directory happens to be.
    const LibraryFolders systemOnly{"", "", "C:\\Windows\\system32", "C:\\Windows\\System", "C:\\Windows"};
    EXPECT_TRUE(LibraryCandidates("ports\\SERIAL.DLL", systemOnly).empty());
    EXPECT_TRUE(LibraryCandidates("\\SERIAL.DLL", systemOnly).empty());
}

TEST(LibrarySearch, ResolveFromAFolder)
{
    struct Row {
        const char* Folder;
        const char* Relative;
        const char* Resolved;
    };
    for (const Row row : {Row{"C:\\Pos", "sub\\x.dll", "C:\\Pos\\sub\\x.dll"}, Row{"C:\\Pos\\", "x.dll", "C:\\Pos\\x.dll"},
                          Row{"C:", "..\\x.dll", "C:\\x.dll"}, Row{"C:\\Pos", "sub\\", "C:\\Pos\\sub"},
                          Row{"\\\\server\\pos", "..\\x.dll", "\\\\server\\pos\\x.dll"},
                          Row{"\\\\?\\C:\\Pos", "..\\..\\x.dll", "\\\\?\\C:\\x.dll"},
                          Row{"C:\\Pos", "D:\\Other\\..\\x.dll", "D:\\x.dll"}, Row{"Pos", "x.dll", ""},
                          Row{"", "x.dll", ""}})
        EXPECT_EQ(platform::ResolveFrom(row.Folder, row.Relative), row.Resolved) << row.Folder << " + " << row.Relative;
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

TEST(LibrarySearch, FolderOfAFileNameTheSixteenBitSystemFolderAndTheOptIn)
{
    EXPECT_EQ(platform::FolderOf("C:\\Pos\\host.exe"), "C:\\Pos");
    EXPECT_EQ(platform::FolderOf("C:\\host.exe"), "C:");
    EXPECT_EQ(platform::FolderOf("host.exe"), "");
    EXPECT_EQ(platform::SixteenBitSystemFolder("C:\\WINDOWS"), "C:\\WINDOWS\\System");
    EXPECT_EQ(platform::SixteenBitSystemFolder("C:\\"), "C:\\System");
    EXPECT_EQ(platform::SixteenBitSystemFolder(""), "");
    EXPECT_TRUE(platform::IsStandardSearchValue("1"));
    for (const char* off : {"", "0", "yes", "true", " 1"})
        EXPECT_FALSE(platform::IsStandardSearchValue(off)) << '"' << off << '"';
}
