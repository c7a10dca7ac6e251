// A host that ends with ExitProcess right after a large print, without Done, while the port
// driver still holds most of the print in its output queue: every byte must still reach the
// printer, as if Done had closed the port.
//
//   exit_drain_host capture   capture.dll: its file against a run that ends with Done
//   exit_drain_host serial    SERIAL.DLL on the pseudo-terminal of farend.py (serial)
//   exit_drain_host net       NETPORT.DLL to the printer of farend.py (net) on 127.0.0.1
//   exit_drain_host child done|exit|stalled EVENT   the host itself (started by the modes above)
//
// The parent first lets a child print into the capture port and end with Done: what that file
// holds is what the printer must receive.  Then a child prints the same into the port under
// test and ends with ExitProcess.  Into the capture port it does so as soon as the print has
// answered.  The far ends of SERIAL.DLL and NETPORT.DLL read nothing until the child has
// called ExitProcess, so the port's queue is certainly not empty then; that child waits until
// the status shows output stopped (a whole write time-out without progress), so that the exit
// finds the port's writer waiting for a line that takes nothing, where a printer slower than
// its host keeps it: a writer ended at the very start of its first write is the one case
// where Wine leaves open whether that chunk reached the device (ComOutput.h).  The far ends
// then read what comes.  Exit code 0 when every byte came, in order, once.
#include <winsock2.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "abi/sp298.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "hostenv/ports/net/tests/win32/FarEnd.h"
#include "hostenv/ports/serial/tests/win32/FarEnd.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Larger than what the pseudo-terminal or the sockets' buffers hold, within the port drivers'
// 1 MiB queue.
constexpr std::size_t kPrintBytes = 768 * 1024;
// How long the parent lets the child sit in ExitProcess before the far end starts to read:
// the send at exit has to wait for a printer that is slow to read.
constexpr DWORD kFarEndDelayMs = 300;
constexpr int kReadMs = 30000;
// How long a stalled child waits for the status to show output stopped.
constexpr DWORD kStallWaitMs = 20000;

// Text lines with their numbers, so that a lost or doubled stretch shows where.
Bytes PrintBuffer()
{
    Bytes bytes;
    bytes.reserve(kPrintBytes);
    for (unsigned line = 0; bytes.size() < kPrintBytes; ++line) {
        char text[64];
        const int n = std::snprintf(text, sizeof text, "line %06u ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789\r\n", line);
        bytes.insert(bytes.end(), text, text + n);
    }
    bytes.resize(kPrintBytes);
    return bytes;
}

using hostenv::win32::ResolveExport;

// Waits until the printer's status shows output stopped; false when it did not within kStallWaitMs.
bool WaitStopped(sp298::GetStatusFn status, std::int32_t printer)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStallWaitMs) {
        StatusRecord record{};
        record.Size = sizeof record;
        status(printer, &record);
        if (record.OutStopped != 0)
            return true;
        Sleep(50);
    }
    return false;
}

// The child: opens device 0 through sp298.dll, prints, then Done, or ExitProcess at once or
// once output has stopped.
int RunChild(const std::string& how, const char* eventName)
{
    HMODULE driver = LoadLibraryA("sp298.dll");
    if (driver == nullptr)
        return 20;
    const auto init = ResolveExport<sp298::InitPrinterFn>(driver, "InitPrinter");
    const auto print = ResolveExport<sp298::PrintingWithResFn>(driver, "PrintingWithRes");
    const auto close = ResolveExport<sp298::DoneFn>(driver, "Done");
    const auto status = ResolveExport<sp298::GetStatusFn>(driver, "GetStatus");
    HANDLE printed = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName);
    if (init == nullptr || print == nullptr || close == nullptr || status == nullptr || printed == nullptr)
        return 21;
    const std::int32_t printer = init(0);
    if (printer < 1)
        return 22;
    const Bytes buffer = PrintBuffer();
    if (!print(printer, buffer.data(), static_cast<std::int32_t>(buffer.size())))
        return 23;
    if (how == "done")
        close(printer);
    if (how == "stalled" && !WaitStopped(status, printer))
        return 24;
    SetEvent(printed);
    ExitProcess(0);
}

std::string TempFolder(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "sp298-exit-drain-" + std::to_string(GetCurrentProcessId()) + "-" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A child of this program, with the printed event; ends it if it lingers.
class Child {
public:
    Child(const char* how)
    {
        const std::string event = "sp298-exit-drain-" + std::to_string(GetCurrentProcessId()) + "-" + how;
        printed_ = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string command = std::string("\"") + self + "\" child " + how + " " + event;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (printed_ != nullptr &&
            CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            process_ = info.hProcess;
            CloseHandle(info.hThread);
        }
    }
    ~Child()
    {
        if (process_ != nullptr) {
            if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
                TerminateProcess(process_, 99);
            CloseHandle(process_);
        }
        if (printed_ != nullptr)
            CloseHandle(printed_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return process_ != nullptr; }
    // True once the print has answered (the child is then in Done or ExitProcess), or false
    // when the child ended first.
    bool WaitPrinted(DWORD ms) const
    {
        const HANDLE both[] = {printed_, process_};
        return WaitForMultipleObjects(2, both, FALSE, ms) == WAIT_OBJECT_0;
    }
    // The exit code, or -1 when the child did not end within ms.
    long Ended(DWORD ms) const
    {
        DWORD code = 0;
        if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0 || !GetExitCodeProcess(process_, &code))
            return -1;
        return static_cast<long>(code);
    }

private:
    HANDLE printed_ = nullptr;
    HANDLE process_ = nullptr;
};

Bytes FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void UseParameters(const std::string& folder, const std::string& binding)
{
    const std::string file = folder + "\\cfgstore.ini";
    // 19200 bit/s, the fastest line speed index, so that SERIAL.DLL writes its largest chunks.
    std::ofstream(file) << "[sp298.dll 0]\nport = " << binding << "\n0 = 4\n";
    SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());
}

// Runs a child into the capture port; answers what its file holds.  exitCode: the child's.
Bytes Captured(const char* how, long& exitCode)
{
    const std::string folder = TempFolder(how);
    UseParameters(folder, "capture.dll 0");
    SetEnvironmentVariableA("CAPTURE_FOLDER", folder.c_str());
    Child child(how);
    exitCode = child.Started() ? child.Ended(60000) : -1;
    return FileBytes(folder + "\\capture-port0.bin");
}

// Compares and says so; 0 when every byte came, in order, and nothing else.
int Compare(const char* what, const Bytes& expected, const Bytes& got)
{
    if (got == expected) {
        std::printf("%s: all %zu bytes arrived after ExitProcess without Done\n", what, got.size());
        return 0;
    }
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    std::printf("%s: %zu bytes arrived of %zu, the first difference at byte %zu: output was lost or doubled at "
                "process exit\n",
                what, got.size(), expected.size(), at);
    return 1;
}

// What the printer must receive: the capture of a run that ends with Done.
bool Reference(Bytes& expected)
{
    long code = 0;
    expected = Captured("done", code);
    if (code != 0 || expected.size() < kPrintBytes) {
        std::printf("the reference run with Done failed (exit code %ld, %zu bytes captured)\n", code, expected.size());
        return false;
    }
    return true;
}

int RunCapture(const Bytes& expected)
{
    long code = 0;
    const Bytes got = Captured("exit", code);
    if (code != 0) {
        std::printf("capture: the child ended with %ld\n", code);
        return 1;
    }
    return Compare("capture.dll", expected, got);
}

// The print's length from the far end, and what comes after it within a second (a stretch
// sent twice).
Bytes ReadAll(portdriver::testing::FarEndClient& farEnd, std::size_t length)
{
    Bytes got = farEnd.Read(length, kReadMs);
    const Bytes more = farEnd.Read(65536, 1000);
    got.insert(got.end(), more.begin(), more.end());
    return got;
}

// Starts the child into the port under test and, once it is in ExitProcess, lets read (the far
// end's read of everything) run.
template <class Read>
int RunFarEnd(const char* what, const Bytes& expected, Read read)
{
    Child child("stalled");
    if (!child.Started() || !child.WaitPrinted(60000)) {
        std::printf("%s: the child did not print (exit code %ld)\n", what, child.Ended(0));
        return 1;
    }
    Sleep(kFarEndDelayMs);
    const Bytes got = read();
    const long code = child.Ended(60000);
    if (code != 0) {
        std::printf("%s: the child ended with %ld (-1: it did not end)\n", what, code);
        return 1;
    }
    return Compare(what, expected, got);
}

int RunSerial(const Bytes& expected)
{
    serialport::testing::FarEnd farEnd;
    if (!farEnd.Available() || farEnd.ComNumber() < 1 || farEnd.ComNumber() > 256 || !farEnd.Reset()) {
        std::printf("serial: no far end: %s\n", farEnd.Problem().c_str());
        return 1;
    }
    UseParameters(TempFolder("serial"), "SERIAL.DLL " + std::to_string(farEnd.ComNumber() - 1));
    return RunFarEnd("SERIAL.DLL", expected, [&] { return ReadAll(farEnd, expected.size()); });
}

int RunNet(const Bytes& expected)
{
    netport::testing::FarEnd farEnd;
    // A small receive buffer: the far end's side holds little of the print.
    const int port = farEnd.Available() ? farEnd.Listen(4096) : 0;
    if (port == 0) {
        std::printf("net: no far end: %s\n", farEnd.Problem().c_str());
        return 1;
    }
    const std::string folder = TempFolder("net");
    const std::string ports = folder + "\\netport.ini";
    // A write time-out shorter than the default 10 s: the child waits for one to pass.
    std::ofstream(ports) << "[port 0]\naddress = 127.0.0.1:" << port << "\nwrite timeout = 2000\n";
    SetEnvironmentVariableA("NETPORT_FILE", ports.c_str());
    UseParameters(folder, "NETPORT.DLL 0");
    return RunFarEnd("NETPORT.DLL", expected, [&] {
        return farEnd.Accept(5000) ? ReadAll(farEnd, expected.size()) : Bytes();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "child" && argc > 3)
        return RunChild(argv[2], argv[3]);
    Bytes expected;
    if (mode != "capture" && mode != "serial" && mode != "net") {
        std::printf("usage: exit_drain_host capture|serial|net\n");
        return 2;
    }
    if (!Reference(expected))
        return 1;
    if (mode == "capture")
        return RunCapture(expected);
    return mode == "serial" ? RunSerial(expected) : RunNet(expected);
}
