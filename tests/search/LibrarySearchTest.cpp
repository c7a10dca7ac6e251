// Where the driver and the module registry find the libraries they load, under Wine: a host in
// a folder of its own, the driver in another, the current directory a documents folder with
// libraries planted in it.  Planted libraries are never loaded; a library beside the host
// executable comes first, then one beside the driver (or the registry), then the system's
// folders; a relative folder is taken from the host's folder, then the driver's, whatever the
// current directory; the opt-in SP298_STANDARD_DLL_SEARCH=1 gives the system's search back,
// with a notice for each load.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hostenv/common/TextCase.h"
#include "platform/Win32Objects.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// host\ (the host program and the two load-time imports of the driver), driver\ (the driver),
// docs\ (the current directory), capture\ (the capture port's files); the parameter file binds
// device 0 to capture.dll.
struct SearchFixture : ::testing::Test {
    testing_support::TempFolder Temp{"sp298_search_"};
    std::string Host, Driver, Docs;
    std::string Current;                       // the host's current directory: Docs unless a test says
    std::map<std::string, std::string> Lines;  // what the host told: first word -> the rest
    std::vector<std::string> Notices;

    void SetUp() override
    {
        ASSERT_FALSE(Temp.Path().empty()) << "no folder under the temporary folder";
        Host = Temp.File("host");
        Driver = Temp.File("driver");
        Docs = Temp.File("docs");
        for (const std::string& folder : {Host, Driver, Docs, Temp.File("capture")})
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        Put("search_host.exe", Host);
        Put("faultlib32.dll", Host);
        Put("TASKLIB32.DLL", Host);
        Put("sp298.dll", Driver);
        Current = Docs;
        ASSERT_TRUE(WriteWholeFile(Temp.File("cfgstore.ini"), "[sp298.dll 0]\nport = capture.dll 0\n"));
    }

    // Copies a file from beside this test into a folder.
    void Put(const std::string& name, const std::string& folder)
    {
        ASSERT_TRUE(CopyFileA(name.c_str(), (folder + "\\" + name).c_str(), FALSE)) << name << " into " << folder;
    }
    // Binds device 0 to a port driver: the value of its "port" line.
    void Bind(const std::string& port)
    {
        ASSERT_TRUE(WriteWholeFile(Temp.File("cfgstore.ini"), "[sp298.dll 0]\nport = " + port + "\n"));
    }
    // Runs the host from its folder with Current as current directory; the host also tells
    // where the libraries named in alsoTell came from.
    void RunHost(bool standardSearch, const std::vector<std::string>& alsoTell = {})
    {
        Lines.clear();
        Notices.clear();
        std::string environment;
        auto add = [&](const std::string& entry) { environment += entry + '\0'; };
        add("CFGSTORE_FILE=" + Temp.File("cfgstore.ini"));
        add("CAPTURE_FOLDER=" + Temp.File("capture"));
        add("MODREG_LOG=" + Temp.File("modreg.log"));
        add("WINEDEBUG=-all");
        if (standardSearch)
            add("SP298_STANDARD_DLL_SEARCH=1");
        char windows[MAX_PATH + 1] = {};
        GetEnvironmentVariableA("SystemRoot", windows, sizeof windows);
        add(std::string("SystemRoot=") + windows);
        environment += '\0';

        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const std::string outPath = Temp.File("out.txt");
        platform::win32::FileHandle out(
            CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out.Get();
        startup.hStdError = out.Get();
        PROCESS_INFORMATION process{};
        std::string commandLine = "\"" + Host + "\\search_host.exe\" \"" + Driver + "\\sp298.dll\"";
        for (const std::string& name : alsoTell)
            commandLine += " " + name;
        const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                            environment.data(), Current.c_str(), &startup, &process);
        ASSERT_TRUE(started) << "the host does not start: " << GetLastError();
        const platform::win32::KernelHandle host(process.hProcess);
        const platform::win32::KernelHandle hostThread(process.hThread);
        EXPECT_EQ(WaitForSingleObject(host.Get(), 30000), WAIT_OBJECT_0);
        out.Reset();  // closed before the host's output is read
        std::istringstream text(ReadWholeFile(outPath));
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::size_t space = line.find(' ');
            const std::string word = line.substr(0, space);
            const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
            if (word == "notice")
                Notices.push_back(rest);
            else
                Lines[word] = rest;
        }
    }
    std::string From(const std::string& folder, const std::string& name) const { return folder + "\\" + name; }
};

// Makes a folder and the folders above it that are missing.
void MakeFolders(const std::string& folder)
{
    const std::size_t slash = folder.find_last_of('\\');
    if (slash != std::string::npos && slash > 2)
        MakeFolders(folder.substr(0, slash));
    CreateDirectoryA(folder.c_str(), nullptr);
}

// A copy of a file from beside this test, deleted when its owner goes (also from folders that
// outlive the test, such as the Windows folder).
class PlacedCopy {
public:
    PlacedCopy(const std::string& name, const std::string& path) : path_(path)
    {
        MakeFolders(path.substr(0, path.find_last_of('\\')));
        placed_ = CopyFileA(name.c_str(), path.c_str(), FALSE) != FALSE;
    }
    ~PlacedCopy() { DeleteFileA(path_.c_str()); }
    PlacedCopy(const PlacedCopy&) = delete;
    PlacedCopy& operator=(const PlacedCopy&) = delete;
    bool Placed() const { return placed_; }

private:
    std::string path_;
    bool placed_ = false;
};

std::string Lower(std::string text) { return hostenv::LowerCase(std::move(text)); }

}  // namespace

TEST_F(SearchFixture, LibrariesPlantedInTheCurrentDirectoryAreNotLoaded)
{
    // No module registry anywhere but in the documents folder; the port driver beside the
    // driver and a planted one in the documents folder.
    Put("CFGSTORE.DLL", Driver);
    Put("capture.dll", Driver);
    Put("MODREG.DLL", Docs);
    Put("capture.dll", Docs);
    RunHost(false);
    EXPECT_EQ(Lines["open"], "1");
    EXPECT_EQ(Lines["MODREG.DLL"], "none") << "the planted registry ran in the host";
    EXPECT_EQ(Lines["CFGSTORE.DLL"], From(Driver, "CFGSTORE.DLL"));
    EXPECT_EQ(Lines["capture.dll"], From(Driver, "capture.dll"));
    EXPECT_TRUE(Notices.empty());
}

TEST_F(SearchFixture, ALibraryBesideTheHostComesBeforeOneBesideTheDriver)
{
    Put("CFGSTORE.DLL", Driver);
    Put("capture.dll", Host);
    Put("capture.dll", Driver);
    RunHost(false);
    EXPECT_EQ(Lines["open"], "1");
    EXPECT_EQ(Lines["capture.dll"], From(Host, "capture.dll"));
}

TEST_F(SearchFixture, TheRegistryBesideTheDriverLoadsByTheSameRule)
{
    Put("MODREG.DLL", Driver);
    Put("CFGSTORE.DLL", Driver);
    Put("capture.dll", Driver);
    Put("MODREG.DLL", Docs);
    Put("CFGSTORE.DLL", Docs);
    Put("capture.dll", Docs);
    RunHost(false);
    EXPECT_EQ(Lines["open"], "1");
    EXPECT_EQ(Lines["MODREG.DLL"], From(Driver, "MODREG.DLL"));
    EXPECT_EQ(Lines["CFGSTORE.DLL"], From(Driver, "CFGSTORE.DLL"));
    EXPECT_EQ(Lines["capture.dll"], From(Driver, "capture.dll"));
}

TEST_F(SearchFixture, TheOptInRestoresTheStandardSearchAndNamesEveryLoad)
{
    // The system's search looks in the host's folder, the system folders, the current
    // directory and PATH: never beside the driver.
    Put("CFGSTORE.DLL", Host);
    Put("capture.dll", Driver);
    Put("MODREG.DLL", Docs);
    Put("capture.dll", Docs);
    RunHost(true);
    EXPECT_EQ(Lines["open"], "1");
    EXPECT_EQ(Lines["MODREG.DLL"], From(Docs, "MODREG.DLL"));
    EXPECT_EQ(Lines["CFGSTORE.DLL"], From(Host, "CFGSTORE.DLL"));
    EXPECT_EQ(Lines["capture.dll"], From(Docs, "capture.dll"));
    EXPECT_EQ(Notices, std::vector<std::string>{"Host DLL MODREG.DLL loaded by the standard search from " +
                                                From(Docs, "MODREG.DLL")});
    // The registry loads the others and names them in its log.
    const std::string log = ReadWholeFile(Temp.File("modreg.log"));
    EXPECT_NE(log.find("CFGSTORE.DLL loaded by the standard search from " + From(Host, "CFGSTORE.DLL")),
              std::string::npos) << log;
    EXPECT_NE(log.find("capture.dll loaded by the standard search from " + From(Docs, "capture.dll")),
              std::string::npos) << log;
}

TEST_F(SearchFixture, APortBindingThatNamesAFolderLoadsFromThereOnly)
{
    const std::string ports = Temp.File("ports");
    ASSERT_TRUE(CreateDirectoryA(ports.c_str(), nullptr));
    Put("CFGSTORE.DLL", Driver);
    Put("capture.dll", ports);
    Put("capture.dll", Host);
    ASSERT_TRUE(WriteWholeFile(Temp.File("cfgstore.ini"), "[sp298.dll 0]\nport = \"" + ports + "\\capture.dll\" 0\n"));
    RunHost(false);
    EXPECT_EQ(Lines["open"], "1");
    EXPECT_EQ(Lines["capture.dll"], From(ports, "capture.dll"));
}

TEST_F(SearchFixture, APortBindingWithARelativeFolderIsTakenFromTheHostsFolderThenTheDriversNeverTheCurrentOne)
{
    // Paths under the test's folder.  A copy under the current directory is planted: it is
    // never the one loaded.
    struct Row {
        const char* Why;
        const char* Binding;
        const char* Current;
        std::vector<const char*> Copies;
        const char* Loaded;
        bool Registry = false;  // the module registry beside the driver loads the port driver
    };
    const Row rows[] = {
        {"beside the host, a planted one under the current directory", "sub\\capture.dll 0", "docs",
         {"host\\sub\\capture.dll", "docs\\sub\\capture.dll"}, "host\\sub\\capture.dll"},
        {"beside the host, started from a folder without one", "sub\\capture.dll 0", "capture",
         {"host\\sub\\capture.dll"}, "host\\sub\\capture.dll"},
        {"beside the host and the driver: the host's", "sub\\capture.dll 0", "docs",
         {"driver\\sub\\capture.dll", "host\\sub\\capture.dll"}, "host\\sub\\capture.dll"},
        {"beside the driver only", "sub\\capture.dll 0", "docs",
         {"driver\\sub\\capture.dll", "docs\\sub\\capture.dll"}, "driver\\sub\\capture.dll"},
        {"dot and slash", "./sub/capture.dll 0", "docs", {"host\\sub\\capture.dll", "docs\\sub\\capture.dll"},
         "host\\sub\\capture.dll"},
        {"up from the host's folder", "..\\ports\\capture.dll 0", "docs\\inner",
         {"ports\\capture.dll", "docs\\ports\\capture.dll"}, "ports\\capture.dll"},
        {"loaded by the registry", "sub\\capture.dll 0", "docs", {"host\\sub\\capture.dll", "docs\\sub\\capture.dll"},
         "host\\sub\\capture.dll", true},
        {"loaded by the registry, beside it only", "sub\\capture.dll 0", "docs",
         {"driver\\sub\\capture.dll", "docs\\sub\\capture.dll"}, "driver\\sub\\capture.dll", true},
    };
    Put("CFGSTORE.DLL", Driver);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        Bind(row.Binding);
        Current = Temp.File(row.Current);
        MakeFolders(Current);
        std::vector<std::unique_ptr<PlacedCopy>> copies;
        for (const char* copy : row.Copies) {
            copies.push_back(std::make_unique<PlacedCopy>("capture.dll", Temp.File(copy)));
            ASSERT_TRUE(copies.back()->Placed()) << copy;
        }
        if (row.Registry)
            copies.push_back(std::make_unique<PlacedCopy>("MODREG.DLL", From(Driver, "MODREG.DLL")));
        RunHost(false);
        EXPECT_EQ(Lines["open"], "1");
        EXPECT_EQ(Lines["MODREG.DLL"], row.Registry ? From(Driver, "MODREG.DLL") : "none");
        EXPECT_EQ(Lines["capture.dll"], Temp.File(row.Loaded));
    }
}

TEST_F(SearchFixture, APortDriverInTheSystemsFoldersIsFound)
{
    // Where the system's own safe search looks after the program's folder, in its order: the
    // system folder, the 16-bit system folder and the Windows folder.  A name of this test's
    // own, so that nothing else in the prefix's folders is touched.
    char buffer[MAX_PATH + 1] = {};
    const UINT n = GetSystemWindowsDirectoryA(buffer, sizeof buffer);
    ASSERT_TRUE(n > 0 && n < sizeof buffer);
    const std::string windows(buffer, n);
    ASSERT_TRUE(GetSystemDirectoryA(buffer, sizeof buffer) > 0);
    const std::string system = buffer;
    const std::string name = "sp298search" + std::to_string(GetCurrentProcessId()) + ".dll";
    Put("CFGSTORE.DLL", Driver);
    Bind(name + " 0");
    for (const std::string& folder : {system, windows + "\\system", windows}) {
        SCOPED_TRACE(folder);
        const PlacedCopy port("capture.dll", From(folder, name));
        ASSERT_TRUE(port.Placed());
        RunHost(false, {name});
        EXPECT_EQ(Lines["open"], "1");
        EXPECT_EQ(Lower(Lines[name]), Lower(From(folder, name)));
    }
}
