// slipctl.exe run as a separate process against the real sp298.dll and the stand-in host
// libraries beside it, with device 0 bound to the capture port: the bytes each command sends,
// what it prints, and the exit code of every outcome.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char cell[4];
    for (char c : bytes) {
        std::snprintf(cell, sizeof cell, out.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
        out += cell;
    }
    return out;
}

struct Outcome {
    DWORD ExitCode = 0xFFFFFFFFu;
    std::string Out;
    std::string Err;
};

struct SlipctlFixture : ::testing::Test {
    std::string Folder;

    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        Folder = std::string(temp) + "slipctl-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(Folder.c_str(), nullptr);
        SetEnvironmentVariableA("CAPTURE_FOLDER", Folder.c_str());
        SetEnvironmentVariableA("FAULTLIB32_INI", (Folder + "\\faultlib32.ini").c_str());
        SetEnvironmentVariableA("FAULTLIB32_LOG", "");
        Bind("[sp298.dll 0]\nport = capture.dll 0\n");
    }
    void Bind(const std::string& parameters)
    {
        const std::string file = Folder + "\\cfgstore.ini";
        std::ofstream(file) << parameters;
        SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());
    }
    std::string Write(const char* name, const std::string& content)
    {
        const std::string path = Folder + "\\" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Runs slipctl.exe (beside this test) with the arguments, its output into files.
    Outcome Slipctl(const std::string& arguments)
    {
        Outcome run;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const std::string outPath = Folder + "\\out.txt";
        const std::string errPath = Folder + "\\err.txt";
        HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        std::string commandLine = "slipctl.exe " + arguments;
        const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                            &startup, &process);
        if (started) {
            WaitForSingleObject(process.hProcess, INFINITE);
            GetExitCodeProcess(process.hProcess, &run.ExitCode);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        CloseHandle(out);
        CloseHandle(err);
        EXPECT_TRUE(started) << "slipctl.exe does not start";
        run.Out = ReadFile(outPath);
        run.Err = ReadFile(errPath);
        return run;
    }
    std::string Captured() { return Hex(ReadFile(Folder + "\\capture-port0.bin")); }
    std::string CallLog() { return ReadFile(Folder + "\\capture-port0.log"); }
};

const char kSampleSlip[] = "\x1B" "1AB\r\n\x1B" "5C\r\n\x1B" "P2\x1B\x00\x1B" "9";
const char* kSampleBytes = "1B 21 01 41 42 0D 0A 1B 21 21 43 0D 0A 1B 64 02 1B 46 00 0C 1B 71";

}  // namespace

TEST_F(SlipctlFixture, PrintsTheSampleSlipAsRawBytesAndClosesThePrinter)
{
    const std::string file = Write("sample.bin", std::string(kSampleSlip, sizeof kSampleSlip - 1));
    const Outcome run = Slipctl("print \"" + file + "\"");
    EXPECT_EQ(run.ExitCode, 0u) << run.Err;
    EXPECT_EQ(Captured(), kSampleBytes);
    EXPECT_NE(CallLog().find("Close(0)"), std::string::npos) << CallLog();
}

TEST_F(SlipctlFixture, PrintsTextInTheNotationWithCyrillicAs1251)
{
    // "{ESC}1", "Хлеб", "\e5", a byte "\x41", a line end; the driver hands 1251 on as 866.
    const std::string file = Write("slip.txt", "{ESC}1\xD0\xA5\xD0\xBB\xD0\xB5\xD0\xB1\\e5\\x41\\r\\n");
    const Outcome run = Slipctl("print --text \"" + file + "\"");
    EXPECT_EQ(run.ExitCode, 0u) << run.Err;
    EXPECT_EQ(Captured(), "1B 21 01 95 AB A5 A1 1B 21 21 41 0D 0A");
}

TEST_F(SlipctlFixture, ATextCharacterOutside1251IsAnErrorWithItsLineAndColumnAndPrintsNothing)
{
    const std::string file = Write("slip.txt", "ok\nab\xE2\x82\xB4");  // U+20B4 hryvnia sign
    const Outcome run = Slipctl("print --text \"" + file + "\"");
    EXPECT_EQ(run.ExitCode, 6u);
    EXPECT_NE(run.Err.find(":2:3: character U+20B4"), std::string::npos) << run.Err;
    EXPECT_EQ(Captured(), "");
}

TEST_F(SlipctlFixture, EachCommandOnTheOpenPrinter)
{
    struct Row { const char* Arguments; const char* Printed; };
    for (const Row& row : {Row{"status", "ready, buffer empty, output running, model flag"},
                           Row{"cancel", "printing cancelled"}, Row{"drawer", "drawer opened"},
                           Row{"--device 0 version", "@7 InitPrinter"}}) {
        SCOPED_TRACE(row.Arguments);
        const Outcome run = Slipctl(row.Arguments);
        EXPECT_EQ(run.ExitCode, 0u) << run.Err;
        EXPECT_NE(run.Out.find(row.Printed), std::string::npos) << run.Out;
    }
}

TEST_F(SlipctlFixture, TheDrawerPulseReachesThePort)
{
    EXPECT_EQ(Slipctl("drawer").ExitCode, 0u);
    EXPECT_NE(Captured().find("1B 70"), std::string::npos) << Captured();
}

TEST_F(SlipctlFixture, ExitCodesOfTheFailures)
{
    const std::string sample = Write("sample.bin", "A");
    struct Row { const char* Why; std::string Arguments; const char* Parameters; DWORD Code; const char* Message; };
    const Row rows[] = {
        {"help", "--help", nullptr, 0, nullptr},
        {"no command", "", nullptr, 1, "slipctl"},
        {"unknown command", "feed", nullptr, 1, "--help"},
        {"print without a file", "print", nullptr, 1, "FILE"},
        {"missing driver", "--driver nosuch.dll status", nullptr, 2, "nosuch.dll does not load"},
        {"no binding for the device", "status", "[sp298.dll 5]\nport = capture.dll 0\n", 3, "InitPrinter"},
        {"other device unbound", "--device 3 print \"" + sample + "\"", nullptr, 3, "device 3"},
        {"unreadable file", "print nosuch.bin", nullptr, 6, "nosuch.bin"},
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
        Bind("[sp298.dll 0]\nport = capture.dll 0\n");
    }
}

TEST_F(SlipctlFixture, ARaisedReportEndsWithExitCode5AndItsText)
{
    // The error library raises the port driver's loading error of the open.
    Write("faultlib32.ini", "[rules]\n3653=raise\n");
    Bind("[sp298.dll 0]\nport = nosuch-port.dll 0\n");
    const Outcome run = Slipctl("status");
    EXPECT_EQ(run.ExitCode, 5u) << run.Err;
    EXPECT_NE(run.Err.find("3653"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("nosuch-port.dll"), std::string::npos) << run.Err;
}
