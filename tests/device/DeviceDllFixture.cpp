// The host of the device tests.
#include "tests/device/DeviceDllFixture.h"

#include <cstring>
#include <fstream>

namespace device_dll_test {

// Builds the surroundings of the device tests and turns raw exports into values a test can
// compare. A folder with the parameter file is written once per suite; for each test Start loads
// the error library, the port modules and last the driver, and TearDown releases the driver first.
// The test and the driver use the same loaded port modules, so state set through the control
// exports is what the driver meets.
std::string DeviceDllFixture::Folder;

namespace {

namespace control = capture::control;

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line ends as given; text mode would write each \n as \r\n.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

bool PortModule::Load(const char* name)
{
    // Windows loads a module once per process and counts references, so a driver that loads the
    // same library shares its state with the test.
    Module = LoadLibraryA(name);
    return Module != nullptr;
}

void PortModule::Free()
{
    if (Module != nullptr)
        FreeLibrary(Module);
    // Makes a second Free do nothing.
    Module = nullptr;
}

std::vector<std::string> PortModule::Log(std::int32_t port) const
{
    std::vector<std::string> lines;
    // Only for modules with the capture controls: Entry does not check that an export was found.
    const auto count = Entry<control::GetLogCountFn>(control::kGetLogCount)(port);
    char line[1024];
    for (std::int32_t i = 0; i < count; ++i)
        if (Entry<control::GetLogLineFn>(control::kGetLogLine)(port, i, line, sizeof line))
            lines.push_back(line);
    return lines;
}

std::string PortModule::Captured(std::int32_t port) const
{
    const auto get = Entry<control::GetBytesFn>(control::kGetBytes);
    // Called without a buffer, the export answers the number of bytes; the second call fills a
    // string of that size. The bytes may include zeros, so the length comes from the count and not
    // from a terminator.
    std::string bytes(static_cast<std::size_t>(get(port, nullptr, 0)), '\0');
    if (!bytes.empty())
        get(port, reinterpret_cast<std::uint8_t*>(&bytes[0]), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

void DeviceDllFixture::SetUpTestSuite()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test processes running side by side apart. A second suite in the same
    // process gets the same folder and overwrites its files.
    Folder = std::string(temp) + "device_dll_tests_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(Folder.c_str(), nullptr);
    WriteText(Folder + "\\notalibrary.dll", "This file is text, not a library.\r\n");
    WriteText(Folder + "\\cfgstore.ini",
              "# Bindings of the device tests.\n"
              "[sp298dev.dll 0]\nport = capture.dll 0\n"
              "[sp298dev.dll 1]\nport = capturenoesc.dll 1\n"
              "[sp298dev.dll 3]\nport = missing.dll 0\n"
              "[sp298dev.dll 4]\nport = \"" + Folder + "\\notalibrary.dll\" 0\n"
              "[sp298dev.dll 6]\nport = testport_initonly.dll 6\n"
              "[sp298dev.dll 7]\nport = testport_noopen.dll 7\n"
              "[sp298dev.dll 8]\nport = capture.dll 8\n"
              "[sp298dev.dll 9]\nport = capture.dll 9\n"
              "[sp298dev.dll 10]\nport = capture.dll 10\n"
              "[sp298dev.dll 12]\nport = testport.dll 12\n"
              "[sp298dev.dll 200]\nport = capture.dll 20\n"
              "[sp298dev.dll 201]\nport = testport.dll 21\n"
              "[sp298.dll 0]\nport = capture.dll 0\n"
              "[sp298.dll 1]\nport = capturenoesc.dll 1\n");
    SetEnvironmentVariableA("CFGSTORE_FILE", (Folder + "\\cfgstore.ini").c_str());
}

void DeviceDllFixture::Start(const char* driver)
{
    // A failed ASSERT leaves Start at once, so the modules after it stay unloaded; TearDown still
    // runs.
    ASSERT_TRUE(Errors.Load()) << "faultlib32.dll with its control exports";
    Errors.Reset();
    Errors.SetErrorFile("");
    ASSERT_TRUE(Capture.Load("capture.dll"));
    ASSERT_TRUE(PlainCapture.Load("capturenoesc.dll"));
    ASSERT_TRUE(TestPort.Load("testport.dll"));
    ASSERT_TRUE(NoOpenPort.Load("testport_noopen.dll"));
    for (const PortModule* port : {&Capture, &PlainCapture}) {
        port->Entry<control::ResetFn>(control::kReset)();
        port->Entry<control::SetFolderFn>(control::kSetFolder)(Folder.c_str());
    }
    TestPort.Entry<testport::RaiseInFn>(testport::kRaiseIn)(nullptr);
    // Ready, nothing pending, not stopped: the plain state, whatever an earlier test had set.
    TestPort.Entry<testport::SetAnswersFn>(testport::kSetAnswers)(1, 0, 0);
    ASSERT_TRUE(Driver.Load(driver)) << driver << " error " << GetLastError();
}

void DeviceDllFixture::TearDown()
{
    // Unloading the driver closes the printers still open.
    Driver.Free();
    // The ports follow the driver because closing its printers calls them; the error library goes
    // last, after all that may report.
    NoOpenPort.Free();
    TestPort.Free();
    PlainCapture.Free();
    Capture.Free();
    Errors.Free();
}

std::vector<std::string> DeviceDllFixture::Reports(std::int32_t code) const
{
    std::vector<std::string> texts;
    std::int32_t seen = 0;
    std::string text;
    // Report counts back from the newest, so going from the highest index down to 0 gives the
    // texts oldest first. With three reports the order is 2, 1, 0.
    for (std::int32_t back = Errors.ReportCount() - 1; back >= 0; --back)
        if (Errors.Report(back, seen, text) && seen == code)
            texts.push_back(text);
    return texts;
}

std::array<std::uint8_t, 16> DeviceDllFixture::Status(std::int32_t handle)
{
    std::array<std::uint8_t, 16> record{};
    const std::int32_t size = 16;
    // The record's first four bytes tell GetStatus its size. The flags follow from byte 4, and
    // bytes the driver does not write stay 0.
    std::memcpy(record.data(), &size, sizeof size);
    Driver.GetStatus(handle, reinterpret_cast<StatusRecord*>(record.data()));
    return record;
}

bool DeviceDllFixture::Print(std::int32_t handle, const std::string& bytes)
{
    return Driver.PrintingWithRes(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  static_cast<std::int32_t>(bytes.size())) != 0;
}

}  // namespace device_dll_test
