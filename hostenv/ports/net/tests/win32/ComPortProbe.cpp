// A host of NETPORT.DLL (and of sp298.dll through it) that takes one command a line on its
// standard input and answers one line each: the program that comport.py drives against
// ser2net and its scripted far ends.  Windows tests only.
//
//   open PORT SPEED        "open H" (the answer of InitPrinter)
//   open2 PORT SPEED       "open H" (InitTwoWay, with an input callback that keeps the bytes)
//   input                  "input HEX": the bytes the callback received since the last "input"
//   checks DSR CTS         SetCheckDSR, SetCheckCTS; "ok"
//   print HEX              Print; "printed CODE" (the error library's LastError after it)
//   fill N                 Print of N bytes 0, 1, ..., 255, 0, ...; "printed CODE"
//   state                  "state READY TIMEDOUT COUNT HANDLESTRING"
//   waitready V MS         ReadyForOutput polled until it answers V: "waited 1 MS" or "waited 0 MS"
//   drain MS               OutputBufferCount polled until 0: "drained 1 MS" or "drained 0 MS"
//   clear / close          OutputBufferClear / Close; "ok"
//   report                 "report CODE TEXT" of the latest report since the last reset, or "report none"
//   reset                  the error library's reports forgotten; "ok"
//   slipopen               sp298.dll loaded (CFGSTORE_FILE binds device 0), InitPrinter(0): "slipopen P"
//   slip HEX               PrintingWithRes: "slip RESULT MS"
//   slipstatus             GetStatus: "status NOTREADY BUFNOTEMPTY OUTSTOPPED"
//   slipwait V MS          GetStatus asked again and again until NotReady is V: "slipwaited 1 US"
//   slipdone               Done and FreeLibrary; "ok"
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "abi/sp298.h"
#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"
#include "tests/driver/DriverHost.h"
#include "tests/support/Timing.h"

namespace {

std::vector<std::uint8_t> FromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

// Asks condition until it holds or limitMs pass; sleepMs between (0: at once again).
template <typename Condition>
bool PollUntil(DWORD limitMs, Condition condition, double& spentUs, DWORD sleepMs = 1)
{
    const double start = testing_support::CounterMicroseconds();
    for (;;) {
        if (condition()) {
            spentUs = testing_support::CounterMicroseconds() - start;
            return true;
        }
        spentUs = testing_support::CounterMicroseconds() - start;
        if (spentUs >= limitMs * 1000.0)
            return false;
        if (sleepMs != 0)
            Sleep(sleepMs);
    }
}

CRITICAL_SECTION gInputLock;
std::string gInput;  // hex of the bytes received, since the last "input"

void SP_STDCALL KeepInput(void*, std::uint32_t byte)
{
    char hex[3];
    std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned>(byte & 0xFFu));
    EnterCriticalSection(&gInputLock);
    gInput += hex;
    LeaveCriticalSection(&gInputLock);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: comport_probe PORT_DRIVER\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    portdriver::testing::LoadedPortDriver loaded(argv[1], "no-such-faultlib32.ini");
    if (!loaded.Complete()) {
        std::printf("error cannot load %s\n", argv[1]);
        return 1;
    }
    const auto& api = loaded.Api();
    const auto& faults = loaded.Faultlib();
    testhost::DriverExports driver;
    std::int32_t printer = 0;
    std::int32_t handle = -1;
    InitializeCriticalSection(&gInputLock);
    char buffer[1 << 16];
    while (std::fgets(buffer, sizeof(buffer), stdin)) {
        std::istringstream line(buffer);
        std::string command;
        line >> command;
        if (command == "open") {
            std::uint32_t port = 0, speed = 0;
            line >> port >> speed;
            handle = api.InitPrinter(port, speed);
            std::printf("open %d\n", static_cast<int>(handle));
        } else if (command == "open2") {
            std::uint32_t port = 0, speed = 0;
            line >> port >> speed;
            handle = api.InitTwoWay(port, speed);
            if (handle >= 0)
                api.SetInputCallBack(handle, KeepInput, nullptr);
            std::printf("open %d\n", static_cast<int>(handle));
        } else if (command == "input") {
            EnterCriticalSection(&gInputLock);
            const std::string input = gInput;
            gInput.clear();
            LeaveCriticalSection(&gInputLock);
            std::printf("input %s\n", input.c_str());
        } else if (command == "checks") {
            int dsr = 0, cts = 0;
            line >> dsr >> cts;
            api.SetCheckDSR(handle, static_cast<std::uint32_t>(dsr));
            api.SetCheckCTS(handle, static_cast<std::uint32_t>(cts));
            std::printf("ok\n");
        } else if (command == "print" || command == "fill") {
            std::vector<std::uint8_t> bytes;
            if (command == "print") {
                std::string hex;
                line >> hex;
                bytes = FromHex(hex);
            } else {
                long count = 0;
                line >> count;
                for (long i = 0; i < count; ++i)
                    bytes.push_back(static_cast<std::uint8_t>(i));
            }
            if (faults.Reset)
                faults.Reset();
            api.Print(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
            std::printf("printed %d\n", static_cast<int>(faults.LastError()));
        } else if (command == "state") {
            std::uint8_t text[256] = {};
            api.GetHandleString(handle, text, 255);
            std::printf("state %d %d %d %s\n", api.ReadyForOutput(handle) & 1, api.OutputTimeoutHappened(handle) & 1,
                        static_cast<int>(api.OutputBufferCount(handle)),
                        std::string(reinterpret_cast<const char*>(text + 1), text[0]).c_str());
        } else if (command == "waitready") {
            int wanted = 0;
            DWORD limit = 0;
            line >> wanted >> limit;
            double spent = 0;
            const bool ok = PollUntil(limit, [&] { return (api.ReadyForOutput(handle) & 1) == wanted; }, spent);
            std::printf("waited %d %.0f\n", ok ? 1 : 0, spent / 1000.0);
        } else if (command == "drain") {
            DWORD limit = 0;
            line >> limit;
            double spent = 0;
            const bool ok = PollUntil(limit, [&] { return api.OutputBufferCount(handle) == 0; }, spent);
            std::printf("drained %d %.1f\n", ok ? 1 : 0, spent / 1000.0);
        } else if (command == "clear") {
            api.OutputBufferClear(handle);
            std::printf("ok\n");
        } else if (command == "close") {
            api.Close(handle);
            handle = -1;
            std::printf("ok\n");
        } else if (command == "reset") {
            if (faults.Reset)
                faults.Reset();
            std::printf("ok\n");
        } else if (command == "report") {
            std::int32_t code = 0;
            std::uint8_t text[256] = {};
            if (faults.GetReport && faults.GetReport(0, &code, text))
                std::printf("report %d %s\n", static_cast<int>(code),
                            std::string(reinterpret_cast<const char*>(text + 1), text[0]).c_str());
            else
                std::printf("report none\n");
        } else if (command == "slipopen") {
            if (!driver.Load("sp298.dll")) {
                std::printf("slipopen error %lu\n", GetLastError());
                continue;
            }
            printer = driver.InitPrinter(0);
            std::printf("slipopen %d\n", static_cast<int>(printer));
        } else if (command == "slip") {
            std::string hex;
            line >> hex;
            const std::vector<std::uint8_t> bytes = FromHex(hex);
            const double start = testing_support::CounterMicroseconds();
            const int result = driver.PrintingWithRes(printer, bytes.data(), static_cast<std::int32_t>(bytes.size()));
            std::printf("slip %d %.3f\n", result & 1, (testing_support::CounterMicroseconds() - start) / 1000.0);
        } else if (command == "slipstatus" || command == "slipwait") {
            StatusRecord record{};
            const auto read = [&] {
                record = StatusRecord{};
                record.Size = sizeof(record);
                driver.GetStatus(printer, &record);
            };
            if (command == "slipstatus") {
                read();
                std::printf("status %d %d %d\n", record.NotReady, record.BufNotEmpty, record.OutStopped);
                continue;
            }
            int wanted = 0;
            DWORD limit = 0;
            line >> wanted >> limit;
            double spent = 0;
            const bool ok = PollUntil(limit, [&] { read(); return record.NotReady == wanted; }, spent, 0);
            std::printf("slipwaited %d %.0f\n", ok ? 1 : 0, spent);
        } else if (command == "slipdone") {
            if (printer > 0)
                driver.Done(printer);
            printer = 0;
            driver.Free();
            std::printf("ok\n");
        } else if (command == "quit") {
            break;
        } else {
            std::printf("error unknown command %s\n", command.c_str());
        }
    }
    return 0;
}
