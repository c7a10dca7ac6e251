// slipctl.exe run as a separate process against the real sp298.dll and the stand-in host
// libraries beside it, with device 0 bound to the capture port (whose state the environment
// variable CAPTURE_STATE sets for the process): the bytes each command sends, what it prints,
// the exit code of every outcome, and what it says when a printer does not open.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostenv/common/win32/ExportLookup.h"
#include "tests/support/HexText.h"

namespace {

// Binary mode keeps CR LF and zero bytes as they are. A file that cannot be opened reads as an
// empty string, so an absent file and an empty one look the same to the callers.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The folder of the running test program, without a closing backslash: a null module handle stands
// for the program that started the process.
std::string TestsFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\'));
}

// Deletes the files of a folder and of its folders (a folder left by an earlier run of a
// process with the same id).
void EmptyFolder(const std::string& folder)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    // No such folder, or no access to it: there is nothing to delete and no search handle to
    // close.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = entry.cFileName;
        // Following "." or ".." would send the recursion back into this folder or up into its
        // parent.
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // RemoveDirectoryA removes just empty folders, so the content has to go first.
            EmptyFolder(path);
            RemoveDirectoryA(path.c_str());
        } else {
            DeleteFileA(path.c_str());
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

// The exit code starts at a value that no test expects, so a process that did not start cannot
// pass for one that ended with 0.
struct Outcome {
    DWORD ExitCode = 0xFFFFFFFFu;
    std::string Out;
    std::string Err;
};

// A section name is the driver's file name and the device number; the port line names the port
// driver's library and the port word passed to it.
const char kCapture[] = "[sp298.dll 0]\nport = capture.dll 0\n";

struct SlipctlFixture : ::testing::Test {
    std::string Folder;

    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        Folder = std::string(temp) + "slipctl-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(Folder.c_str(), nullptr);
        EmptyFolder(Folder);
        SetEnvironmentVariableA("CAPTURE_FOLDER", Folder.c_str());
        SetEnvironmentVariableA("CAPTURE_STATE", nullptr);
        SetEnvironmentVariableA("FAULTLIB32_INI", (Folder + "\\faultlib32.ini").c_str());
        SetEnvironmentVariableA("FAULTLIB32_LOG", "");
        Bind(kCapture);
    }
    void TearDown() override { SetEnvironmentVariableA("CAPTURE_STATE", nullptr); }
    std::string Bind(const std::string& parameters)
    {
        const std::string file = Write("cfgstore.ini", parameters);
        SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());
        return file;
    }
    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = Folder + "\\" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Runs slipctl.exe (beside this test, or the one given, in its own folder unless another
    // current folder is given) with the arguments, its output into files (standard output into
    // a pipe that nobody reads, whose writes fail, when outputLost).
    Outcome Slipctl(const std::string& arguments, const std::string& program = "slipctl.exe",
                    const std::string& currentFolder = {}, bool outputLost = false)
    {
        const std::size_t slash = program.find_last_of('\\');
        const std::string folder = !currentFolder.empty()      ? currentFolder
                                   : slash == std::string::npos ? std::string()
                                                                : program.substr(0, slash);
        Outcome run;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const std::string outPath = Folder + "\\out.txt";
        const std::string errPath = Folder + "\\err.txt";
        HANDLE out = INVALID_HANDLE_VALUE;
        if (outputLost) {
            HANDLE unread = nullptr;
            EXPECT_TRUE(CreatePipe(&unread, &out, &inherit, 0));
            CloseHandle(unread);
        } else {
            out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        }
        HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        std::string commandLine = "\"" + program + "\" " + arguments;
        const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                            folder.empty() ? nullptr : folder.c_str(), &startup, &process);
        if (started) {
            WaitForSingleObject(process.hProcess, INFINITE);
            GetExitCodeProcess(process.hProcess, &run.ExitCode);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        CloseHandle(out);
        CloseHandle(err);
        EXPECT_TRUE(started) << program << " does not start";
        run.Out = outputLost ? std::string() : ReadFile(outPath);
        run.Err = ReadFile(errPath);
        return run;
    }
    std::string Captured() { return testing_support::HexText(ReadFile(Folder + "\\capture-port0.bin")); }
    std::string CallLog() { return ReadFile(Folder + "\\capture-port0.log"); }
    // A folder with copies of the shipped files named, for a slipctl with something missing.
    std::string Install(const std::vector<const char*>& files)
    {
        const std::string target = Folder + "\\install";
        CreateDirectoryA(target.c_str(), nullptr);
        for (const char* name : files)
            CopyFileA((TestsFolder() + "\\" + name).c_str(), (target + "\\" + name).c_str(), FALSE);
        return target;
    }
};

// 18 bytes, one of them a zero inside the text, so its length has to come from sizeof less the
// closing zero. The literal is split after "\x1B" because the digits and letters that follow would
// otherwise be read as part of the escape.
const char kSampleSlip[] = "\x1B" "1AB\r\n\x1B" "5C\r\n\x1B" "P2\x1B\x00\x1B" "9";
// 22 bytes for the 18 given: ESC 1 becomes 1B 21 01, ESC 5 becomes 1B 21 21 and ESC P 2 becomes 1B
// 64 02, while text and line ends pass unchanged.
const char* kSampleBytes = "1B 21 01 41 42 0D 0A 1B 21 21 43 0D 0A 1B 64 02 1B 46 00 0C 1B 71";

}  // namespace

TEST_F(SlipctlFixture, PrintsTheSampleSlipAsRawBytesAndClosesThePrinter)
{
    // The explicit length carries the text past its zero byte; built from the pointer alone, the
    // string would end there and lose the last command.
    const std::string file = Write("sample.bin", std::string(kSampleSlip, sizeof kSampleSlip - 1));
    const Outcome run = Slipctl("print \"" + file + "\"");
    EXPECT_EQ(run.ExitCode, 0u) << run.Err;
    // The message counts the bytes of the file handed to the driver, not the 22 that reach the
    // port.
    EXPECT_NE(run.Out.find("printed 18 bytes; the printer has taken them"), std::string::npos) << run.Out;
    EXPECT_EQ(Captured(), kSampleBytes);
    EXPECT_NE(CallLog().find("OutputBufferCount(0) = 0"), std::string::npos) << "waited through the status";
    EXPECT_NE(CallLog().find("Close(0)"), std::string::npos) << CallLog();
}

TEST_F(SlipctlFixture, ACaptureFileThatCannotBeMadeFailsThePrintAndIsNamed)
{
    const std::string file = Write("sample.bin", "AB");
    const std::string missing = Folder + "\\no such folder";
    SetEnvironmentVariableA("CAPTURE_FOLDER", missing.c_str());
    const Outcome run = Slipctl("print \"" + file + "\"");
    SetEnvironmentVariableA("CAPTURE_FOLDER", Folder.c_str());
    EXPECT_EQ(run.ExitCode, 4u) << run.Out << run.Err;
    EXPECT_NE(run.Err.find("cannot create " + missing + "\\capture-port0.bin: "), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.find("printed"), std::string::npos) << run.Out;
}

// An answer written into nowhere (standard output a pipe whose reader has gone, as a full disk
// also does) ends with exit code 9 and says so, for the commands that did their work as for
// those that only print.
TEST_F(SlipctlFixture, OutputThatCannotBeWrittenIsAFailure)
{
    const std::string file = Write("sample.bin", "AB");
    for (const std::string& arguments : {std::string("help"), "print \"" + file + "\""}) {
        SCOPED_TRACE(arguments);
        const Outcome run = Slipctl(arguments, "slipctl.exe", {}, true);
        EXPECT_EQ(run.ExitCode, 9u) << run.Err;
        EXPECT_NE(run.Err.find("slipctl: the output could not be written"), std::string::npos) << run.Err;
    }
}

TEST_F(SlipctlFixture, PrintsTextInTheNotationWithCyrillicAs1251)
{
    // A byte order mark, "{ESC}1", "Хлеб", "\e5", a byte "\x41", a line end; the driver hands
    // 1251 on as 866.
    const std::string file = Write("slip.txt", "\xEF\xBB\xBF{ESC}1\xD0\xA5\xD0\xBB\xD0\xB5\xD0\xB1\\e5\\x41\\r\\n");
    const Outcome run = Slipctl("print --text \"" + file + "\"");
    EXPECT_EQ(run.ExitCode, 0u) << run.Err;
    EXPECT_EQ(run.Err, "") << "Cyrillic prints as itself: no warning";
    // The byte order mark sends nothing. Хлеб is D5 EB E5 E1 in 1251 and 95 AB A5 A1 in 866, \e5
    // acts as ESC 5, and \x41 arrives as the single byte 41.
    EXPECT_EQ(Captured(), "1B 21 01 95 AB A5 A1 1B 21 21 41 0D 0A");
}

TEST_F(SlipctlFixture, TextThatPrintsAsOtherCharactersIsPrintedWithAWarningForEach)
{
    const std::string file = Write("slip.txt", "ok\n\xC2\xAB" "A\xC2\xBB\n");  // «A»
    const Outcome run = Slipctl("print --text \"" + file + "\"");
    // Warnings do not change the outcome: the text is printed and the exit code stays 0.
    EXPECT_EQ(run.ExitCode, 0u) << run.Err;
    EXPECT_NE(run.Err.find(":2:1: warning: '\xC2\xAB' (U+00AB) reaches the printer as 0xAB"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(":2:3: warning: '\xC2\xBB'"), std::string::npos) << run.Err;
    // AB and BB are the 1251 codes of « and », passed on without translation.
    EXPECT_EQ(Captured(), "6F 6B 0A AB 41 BB 0A");
}

TEST_F(SlipctlFixture, TheWarningsReadTheCharacterSetsOfTheSectionTheDriverReads)
{
    // Character set 0 exchanges '\xAB' for '"': the driver's section is keyed by its file name,
    // sp298.dll, also when --driver names it without the extension (the system's standard
    // search adds it).
    Bind(std::string(kCapture) + "4 = AB\n5 = 22\n");
    const std::string file = Write("slip.txt", "\xC2\xAB" "A\n");  // «A
    // SetUp and TearDown do not touch this variable, so it is removed again straight after the run
    // and before the first check.
    SetEnvironmentVariableA("SP298_STANDARD_DLL_SEARCH", "1");
    const Outcome run = Slipctl("--driver sp298 print --text \"" + file + "\"");
    SetEnvironmentVariableA("SP298_STANDARD_DLL_SEARCH", nullptr);
    EXPECT_EQ(run.ExitCode, 0u) << run.Err;
    EXPECT_EQ(run.Err.find("warning: '\xC2\xAB'"), std::string::npos) << run.Err;
    // 22 is the plain quotation mark from parameter 5, which shows that the driver itself used the
    // lists the warnings were judged by.
    EXPECT_EQ(Captured(), "22 41 0A");
}

TEST_F(SlipctlFixture, ADriverNamedWithARelativeFolderIsTakenFromTheCurrentFolder)
{
    // What a person types is read as the shell reads it; the host configuration's relative
    // folders are the host's (the library search tests).
    const std::string drivers = Folder + "\\drivers";
    CreateDirectoryA(drivers.c_str(), nullptr);
    for (const char* name : {"sp298.dll", "faultlib32.dll", "TASKLIB32.DLL"})
        ASSERT_TRUE(CopyFileA((TestsFolder() + "\\" + name).c_str(), (drivers + "\\" + name).c_str(), FALSE)) << name;
    const Outcome run = Slipctl("--driver drivers\\sp298.dll version", "slipctl.exe", Folder);
    EXPECT_EQ(run.ExitCode, 0u) << run.Err;
    EXPECT_NE(run.Out.find(drivers), std::string::npos) << run.Out;
}

TEST_F(SlipctlFixture, ATextCharacterOutside1251IsAnErrorWithItsLineAndColumnAndPrintsNothing)
{
    const std::string file = Write("slip.txt", "ok\nab\xE2\x82\xB4");  // U+20B4 hryvnia sign
    const Outcome run = Slipctl("print --text \"" + file + "\"");
    EXPECT_EQ(run.ExitCode, 6u);
    EXPECT_NE(run.Err.find(":2:3: character U+20B4"), std::string::npos) << run.Err;
    // Even "ok" on the first line is not sent: the whole text has to convert before printing
    // starts.
    EXPECT_EQ(Captured(), "");
}

TEST_F(SlipctlFixture, FileNamesThatLookLikeOptions)
{
    // An absolute path as a shell under Wine passes it, and a name after "--".
    const std::string file = Write("-slip.txt", "A");
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName =
        hostenv::win32::ResolveExport<UnixName>(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (unixName != nullptr) {
        std::wstring wide(file.begin(), file.end());
        char* unixPath = unixName(wide.c_str());
        ASSERT_NE(unixPath, nullptr);
        ASSERT_EQ(unixPath[0], '/');
        const Outcome run = Slipctl(std::string("print --text ") + unixPath);
        HeapFree(GetProcessHeap(), 0, unixPath);
        EXPECT_EQ(run.ExitCode, 0u) << run.Err;
        EXPECT_EQ(Captured(), "41");
    }
    SetCurrentDirectoryA(Folder.c_str());
    const Outcome run = Slipctl("print --text -- -slip.txt");
    SetCurrentDirectoryA(TestsFolder().c_str());
    EXPECT_EQ(run.ExitCode, 0u) << run.Err;
    EXPECT_EQ(Captured(), "41");
}

TEST_F(SlipctlFixture, EachCommandOnTheOpenPrinter)
{
    struct Row { const char* Arguments; const char* Printed; const char* Sent; };
    for (const Row& row : {Row{"status", "ready, nothing pending, model flag 1 (the driver's SP-298 model)", ""},
                           Row{"cancel", "printing cancelled", ""},
                           Row{"drawer", "drawer pulse sent (whether the drawer opened, the printer does not report)",
                               "1B 70 00 30 EF"},
                           Row{"--device 0 version", "@7 InitPrinter", ""}}) {
        SCOPED_TRACE(row.Arguments);
        const Outcome run = Slipctl(row.Arguments);
        EXPECT_EQ(run.ExitCode, 0u) << run.Err;
        EXPECT_NE(run.Out.find(row.Printed), std::string::npos) << run.Out;
        // An empty Sent means that the captured bytes are not compared; it does not claim that
        // nothing was sent.
        if (*row.Sent != '\0') {
            EXPECT_EQ(Captured(), row.Sent);
        }
    }
}

TEST_F(SlipctlFixture, StatusExitsWithSevenUnlessThePrinterCanTakeAPrint)
{
    struct Row { const char* State; const char* Printed; };
    // A state is the port number, a colon and settings with commas between them. Pending output
    // alone and output that is pending and stopped give different messages but the same exit code.
    const Row rows[] = {
        {"0:ready=0", "not ready: the port driver says the printer takes no output"},
        {"0:pending=12", "output pending, output running"},
        {"0:pending=12,stopped=1", "output pending and stopped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.State);
        // Set anew for each row, since the child takes a copy of the environment when it starts.
        SetEnvironmentVariableA("CAPTURE_STATE", row.State);
        const Outcome run = Slipctl("status");
        EXPECT_EQ(run.ExitCode, 7u) << run.Err;
        EXPECT_NE(run.Out.find(row.Printed), std::string::npos) << run.Out;
    }
}

TEST_F(SlipctlFixture, PrintWaitsUntilThePrinterHasTakenTheOutput)
{
    const std::string file = Write("a.bin", "AB");
    {
        // Three reads of the output count answer that bytes are pending and the next answers 0, so
        // the print succeeds after waiting.
        SetEnvironmentVariableA("CAPTURE_STATE", "0:pending=2,pendingreads=3");
        const Outcome run = Slipctl("print \"" + file + "\"");
        EXPECT_EQ(run.ExitCode, 0u) << run.Err;
        EXPECT_NE(run.Out.find("the printer has taken them"), std::string::npos) << run.Out;
        const std::string log = CallLog();
        // Proves that the setting reached the port driver; without it the count of reads below
        // would say nothing about waiting.
        EXPECT_NE(log.find("CAPTURE_STATE applied: 0:pending=2,pendingreads=3"), std::string::npos) << log;
        std::size_t reads = 0;
        // Counts the calls in the log; each search starts one character after the last match, so
        // no call is counted twice.
        for (std::size_t at = log.find("OutputBufferCount(0)"); at != std::string::npos;
             at = log.find("OutputBufferCount(0)", at + 1))
            ++reads;
        EXPECT_EQ(reads, 4u) << "three answers pending, the fourth empty\n" << log;
    }
    {
        // Without pendingreads the output stays pending for good, so the one second given by
        // --wait runs out.
        SetEnvironmentVariableA("CAPTURE_STATE", "0:pending=2");
        const Outcome run = Slipctl("print --wait 1 \"" + file + "\"");
        EXPECT_EQ(run.ExitCode, 4u) << run.Err;
        EXPECT_NE(run.Err.find("the driver took 2 bytes, but output was still pending after 1 s"), std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find("raise --wait"), std::string::npos) << run.Err;
    }
    {
        // With a wait of 0 the status is still judged, and the stopped output adds its own
        // explanation to the message about the time.
        SetEnvironmentVariableA("CAPTURE_STATE", "0:pending=2,stopped=1");
        const Outcome run = Slipctl("print --wait 0 \"" + file + "\"");
        EXPECT_EQ(run.ExitCode, 4u) << run.Err;
        EXPECT_NE(run.Err.find("still pending after 0 s"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("the printer takes no bytes"), std::string::npos) << run.Err;
    }
    {
        // Here the driver itself reports a failed write. The exit code is 4 as for output left
        // pending, so just the message tells the two apart.
        SetEnvironmentVariableA("CAPTURE_STATE", "0:fail=-1");
        const Outcome run = Slipctl("print \"" + file + "\"");
        EXPECT_EQ(run.ExitCode, 4u) << run.Err;
        EXPECT_NE(run.Err.find("the driver did not print the buffer (2 bytes)"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("code 3658: Capture port 0: write failed"), std::string::npos) << run.Err;
    }
}

TEST_F(SlipctlFixture, ExitCodesOfTheFailures)
{
    const std::string sample = Write("sample.bin", "A");
    // Larger than slipctl prints: refused by its size, nothing read.
    const std::string large = Folder + "\\large.bin";
    {
        HANDLE file = CreateFileA(large.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        LARGE_INTEGER size;
        // 64 MiB and one byte, 67108865, is the smallest size over the limit of 67108864.
        size.QuadPart = 64LL * 1024 * 1024 + 1;
        SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        // Moving the end of the file gives it its size without writing 64 MiB of data.
        SetEndOfFile(file);
        // The file was opened without sharing, so it must be closed before slipctl can open it.
        CloseHandle(file);
    }
    struct Row { const char* Why; std::string Arguments; const char* Parameters; DWORD Code; const char* Message; };
    // The codes follow how far a run gets: 1 for a wrong command line, 2 for a driver that does
    // not load, 3 for a printer that does not open, 6 for a file that cannot be used. Null
    // Parameters keep the capture binding, and a null Message leaves the error output unchecked.
    const Row rows[] = {
        {"help", "--help", nullptr, 0, nullptr},
        {"the command table", "help commands", nullptr, 0, nullptr},
        {"no command", "", nullptr, 1, "slipctl"},
        {"unknown command", "feed", nullptr, 1, "--help"},
        {"print without a file", "print", nullptr, 1, "FILE"},
        {"a device number beyond 255", "--device 256 status", nullptr, 1, "--device"},
        {"a parameter file that is not there", "--config nosuch.ini status", nullptr, 1, "--config nosuch.ini: there is no such file"},
        {"missing driver", "--driver nosuch.dll status", nullptr, 2, "nosuch.dll is not found; looked for"},
        {"no binding for the device", "status", "[sp298.dll 5]\nport = capture.dll 0\n", 3, "InitPrinter"},
        {"other device unbound", "--device 3 print \"" + sample + "\"", nullptr, 3, "device 3"},
        {"unreadable file", "print nosuch.bin", nullptr, 6, "nosuch.bin"},
        {"too large a file", "print \"" + large + "\"", nullptr, 6, "holds 67108865 bytes; slipctl prints at most 67108864"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        if (row.Parameters != nullptr)
            Bind(row.Parameters);
        const Outcome run = Slipctl(row.Arguments);
        EXPECT_EQ(run.ExitCode, row.Code) << run.Err;
        if (row.Message != nullptr) {
            EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
        }
        // Restores the capture binding, which the rows with null Parameters count on.
        Bind(kCapture);
    }
    // Otherwise the large file would stay on disk after the test, as TearDown deletes nothing.
    DeleteFileA(large.c_str());
}

TEST_F(SlipctlFixture, APrinterThatDoesNotOpenIsExplainedStepByStep)
{
    struct Row { const char* Why; const char* Parameters; const char* State; std::vector<const char*> Says; };
    const Row rows[] = {
        {"a typo in the section name", "[sp298.dl 0]\nport = capture.dll 0\n", nullptr,
         {"cfgstore.ini (named by CFGSTORE_FILE)", "it has no section [sp298.dll 0]; the nearest is [sp298.dl 0] at line 1",
          "the error library had no report in this run"}},
        {"another set", "[sp298.dll 1]\nport = capture.dll 0\n", nullptr,
         {"the nearest is [sp298.dll 1] at line 1"}},
        {"a set no driver reads", "[sp298.dll 300]\nport = capture.dll 0\n", nullptr,
         {"it has no section [sp298.dll 0]; [sp298.dll 300] at line 1 is read by no driver (sets are device numbers, 0 "
          "to 255)"}},
        {"a typo in the key", "[sp298.dll 0]\nprot = capture.dll 0\n", nullptr,
         {"cfgstore.ini:2: parameter number or 'port' expected before '=' (the parameter library skips this line)",
          "section [sp298.dll 0] at line 1, but it binds no port",
          "code 3700: cfgstore: line 2 of"}},
        {"no port word", "[sp298.dll 0]\nport = capture.dll\n", nullptr,
         {"cfgstore.ini:2: port word missing after the library name", "binds no port"}},
        {"a misspelt port driver", "[sp298.dll 0]\nport = captur.dll 0\n", nullptr,
         {"port binding at line 2: captur.dll 0x0", "the port driver does not load: captur.dll is not found; looked for",
          "code 3653: Host DLL captur.dll loading error 126"}},
        {"a port that refuses to open", kCapture, "0:open=-3",
         {"the port driver loads from", "its InitPrinter(0x0, 9600 bit/s), asked again now, answered -3: the port driver "
          "could not open the port"}},
        {"a port in use", kCapture, "0:open=-1",
         {"answered -1: the port is already in use", "code 3660: Can not open port capture.dll for sp298.dll#0"}},
        {"a COM port that does not exist", "[sp298.dll 0]\nport = SERIAL.DLL 199\n", nullptr,
         {"SERIAL.DLL 0xC7 (COM200)", "answered -3: there is no COM200"}},
        {"an empty file", "", nullptr, {"it has no section [sp298.dll 0], and no section at all"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        Bind(row.Parameters);
        SetEnvironmentVariableA("CAPTURE_STATE", row.State);
        const Outcome run = Slipctl("status");
        EXPECT_EQ(run.ExitCode, 3u) << run.Err;
        EXPECT_NE(run.Err.find("the printer of device 0 does not open (InitPrinter answered -1):"), std::string::npos);
        for (const char* line : row.Says)
            EXPECT_NE(run.Err.find(line), std::string::npos) << line << "\n" << run.Err;
    }
    SetEnvironmentVariableA("CFGSTORE_FILE", (Folder + "\\nosuch.ini").c_str());
    const Outcome run = Slipctl("status");
    EXPECT_EQ(run.ExitCode, 3u);
    EXPECT_NE(run.Err.find("nosuch.ini (named by CFGSTORE_FILE)"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("it does not exist, so no port is bound"), std::string::npos) << run.Err;
}

TEST_F(SlipctlFixture, AMissingHostLibraryIsNamed)
{
    // Everything but TASKLIB32.DLL. The driver imports that library, so Windows cannot load the
    // driver at all and the exit code is 2.
    const std::string without = Install({"slipctl.exe", "sp298.dll", "faultlib32.dll", "CFGSTORE.DLL", "MODREG.DLL",
                                         "capture.dll"});
    // The path makes Slipctl use the install folder as the current directory too, so the libraries
    // beside the test are not found by that way.
    Outcome run = Slipctl("status", without + "\\slipctl.exe");
    EXPECT_EQ(run.ExitCode, 2u) << run.Err;
    EXPECT_NE(run.Err.find("TASKLIB32.DLL, which " + without + "\\sp298.dll imports, is neither beside it nor in the "
                           "system folder"),
              std::string::npos)
        << run.Err;

    CopyFileA((TestsFolder() + "\\TASKLIB32.DLL").c_str(), (without + "\\TASKLIB32.DLL").c_str(), FALSE);
    // With the import satisfied and the parameter library gone, the driver loads but finds no
    // binding: the failure moves from code 2 to code 3.
    DeleteFileA((without + "\\CFGSTORE.DLL").c_str());
    run = Slipctl("status", without + "\\slipctl.exe");
    EXPECT_EQ(run.ExitCode, 3u) << run.Err;
    EXPECT_NE(run.Err.find("the parameter library does not load, so the driver reads no port binding: CFGSTORE.DLL is "
                           "not found"),
              std::string::npos)
        << run.Err;
}

TEST_F(SlipctlFixture, CheckReportsTheMistakesOfAParameterFile)
{
    const std::string clean = Write("clean.ini", "[sp298.dll 0]\nport = capture.dll 0\n0 = 3\n");
    Outcome run = Slipctl("check \"" + clean + "\"");
    EXPECT_EQ(run.ExitCode, 0u) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("clean.ini: no mistakes found"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("[sp298.dll 0] (line 1): port capture.dll 0x0, 9600 bit/s"), std::string::npos) << run.Out;

    const std::string bad = Bind("[sp298.dll 0]\nport = SERAIL.DLL 0\n0 = 9600\n1 = 1B 4G\n");
    run = Slipctl("check");  // the file the driver reads: CFGSTORE_FILE's
    EXPECT_EQ(run.ExitCode, 8u) << run.Out << run.Err;
    for (const std::string& line : {bad + ":2: port driver SERAIL.DLL is not found", bad + ":3: parameter 0 = 9600",
                                   bad + ":4: parameter 1 (the header)", bad + ": 3 mistakes"})
        EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;

    run = Slipctl("check \"" + Folder + "\\nosuch.ini\"");
    EXPECT_EQ(run.ExitCode, 6u);
    EXPECT_NE(run.Err.find("cannot read the parameter file"), std::string::npos) << run.Err;

    // Larger than the parameter library reads: said so, not read.
    std::string huge = "[sp298.dll 0]\nport = capture.dll 0\n";
    huge.resize(16 * 1024 * 1024 + 1, '\n');
    const std::string large = Write("large.ini", huge);
    run = Slipctl("check \"" + large + "\"");
    EXPECT_EQ(run.ExitCode, 6u);
    EXPECT_NE(run.Err.find("large.ini holds 16777217 bytes, more than the 16777216 the parameter library reads"),
              std::string::npos)
        << run.Err;
}

TEST_F(SlipctlFixture, CheckFollowsTheBindingsToTheFilesOfTheirPortDrivers)
{
    // NETPORT.DLL reads the file NETPORT_FILE names; none there at first.
    const std::string portFile = Folder + "\\netport.ini";
    SetEnvironmentVariableA("NETPORT_FILE", portFile.c_str());
    const std::string bound = Bind("[sp298.dll 0]\nport = NETPORT.DLL 0\n");
    Outcome run = Slipctl("check");
    EXPECT_EQ(run.ExitCode, 8u) << run.Out << run.Err;
    EXPECT_NE(run.Out.find(bound + ":2: port NETPORT.DLL, net port 0: netport: port 0: " + portFile +
                           " does not exist (the file NETPORT_FILE names): the printer does not open"),
              std::string::npos)
        << run.Out;

    Write("netport.ini", "[port 0]\nadress = 192.168.1.50:9100\n");
    run = Slipctl("check");
    EXPECT_EQ(run.ExitCode, 8u) << run.Out << run.Err;
    for (const std::string& line :
         {portFile + ":1: [port 0] has no address: add a line address = HOST:PORT; NETPORT.DLL skips this line",
          portFile + ":2: unknown key 'adress' (", bound + ":2: port NETPORT.DLL, net port 0: netport: port 0: no [port 0]",
          bound + ": 3 mistakes"})
        EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;

    Write("netport.ini", "[port 0]\naddress = 192.168.1.50:9100  # the till\n");
    run = Slipctl("check");
    EXPECT_EQ(run.ExitCode, 0u) << run.Out << run.Err;
    SetEnvironmentVariableA("NETPORT_FILE", nullptr);

    // The error library's settings, read from FAULTLIB32_INI (the fixture's).
    Write("faultlib32.ini", "[faultlib32]\nErrorFileLimit=4096 ; bytes\nColour=blue\n");
    Bind("[sp298.dll 0]\nport = capture.dll 0\n");
    run = Slipctl("check");
    EXPECT_EQ(run.ExitCode, 8u) << run.Out << run.Err;
    for (const std::string& line : {Folder + "\\faultlib32.ini:2: the value is \"4096\" now, \"4096 ; bytes\" before",
                                   Folder + "\\faultlib32.ini:3: the error library skips this line"})
        EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;
    DeleteFileA((Folder + "\\faultlib32.ini").c_str());

    // COM200: no system has it here.
    Bind("[sp298.dll 0]\nport = SERIAL.DLL 199\n");
    run = Slipctl("check");
    EXPECT_EQ(run.ExitCode, 8u) << run.Out << run.Err;
    EXPECT_NE(run.Out.find(":2: the system has no COM200: SERIAL.DLL cannot open it"), std::string::npos) << run.Out;
}

TEST_F(SlipctlFixture, CheckSaysWhenAParameterFileIsInUtf16)
{
    std::string text = "\xFF\xFE";
    for (const char c : std::string(kCapture)) {
        text += c;
        text += '\0';
    }
    const std::string file = Bind(text);
    const Outcome run = Slipctl("check");
    EXPECT_EQ(run.ExitCode, 8u) << run.Out << run.Err;
    EXPECT_NE(run.Out.find(file + ":1: the file is UTF-16 (little-endian, with a byte order mark): save it as ANSI or "
                                  "UTF-8"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(run.Out.find("unreadable character"), std::string::npos) << run.Out;
}

TEST_F(SlipctlFixture, ARaisedReportEndsWithExitCode5AndItsText)
{
    // The error library raises the port driver's loading error of the open.
    Write("faultlib32.ini", "[rules]\n3653=raise\n");
    // The library name leads nowhere, which produces report 3653. Unless a rule raises it, such an
    // open ends with exit code 3, as in the test of printers that do not open.
    Bind("[sp298.dll 0]\nport = nosuch-port.dll 0\n");
    const Outcome run = Slipctl("status");
    EXPECT_EQ(run.ExitCode, 5u) << run.Err;
    EXPECT_NE(run.Err.find("3653"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("nosuch-port.dll"), std::string::npos) << run.Err;
}
