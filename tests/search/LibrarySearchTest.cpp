// Where the driver and the module registry find the libraries they load, under Wine: a host in
// a folder of its own, the driver in another, the current directory a documents folder with
// libraries planted in it.  Planted libraries are never loaded; a library beside the host
// executable comes first, then one beside the driver (or the registry); the opt-in
// SP298_STANDARD_DLL_SEARCH=1 gives the system's search back, with a notice for each load.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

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
        ASSERT_TRUE(WriteWholeFile(Temp.File("cfgstore.ini"), "[sp298.dll 0]\nport = capture.dll 0\n"));
    }

    // Copies a file from beside this test into a folder.
    void Put(const std::string& name, const std::string& folder)
    {
        ASSERT_TRUE(CopyFileA(name.c_str(), (folder + "\\" + name).c_str(), FALSE)) << name << " into " << folder;
    }
    // Runs the host from its folder with the documents folder as current directory.
    void RunHost(bool standardSearch)
    {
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
        const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                            environment.data(), Docs.c_str(), &startup, &process);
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
