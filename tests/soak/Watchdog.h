// Ends a run that has stopped making progress (a hang in the driver or a host library): when
// no Beat comes within the limit, it reports where the run was, prints the summary, lets the
// task library list its tasks on standard error and ends the process with exit code 3.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/Win32Objects.h"
#include "tests/soak/Findings.h"
#include "tests/soak/SoakHost.h"

namespace soak {

class Watchdog {
public:
    static constexpr int kHangExitCode = 3;

    Watchdog(const SoakHost& host, Findings& findings, DWORD limitMs);
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog();

    // where: text that outlives the run (a literal).
    void Beat(const char* where);
    // Ends the run at once as the watchdog does, for a party that a part found hanging.
    [[noreturn]] void Hang(const std::string& what);

private:
    static DWORD WINAPI Watch(void* self);

    const SoakHost& host_;
    Findings& findings_;
    DWORD limitMs_;
    std::atomic<DWORD> last_;
    std::atomic<const char*> where_{"start"};
    platform::win32::KernelHandle stop_;
    platform::win32::KernelHandle thread_;
};

}  // namespace soak
