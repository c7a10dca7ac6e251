// The soak's watchdog thread.
#include "tests/soak/Watchdog.h"

#include <string>

namespace soak {

// A thread started here wakes about twice a second and compares the time since the last Beat with
// the limit; past it, Hang ends the process from that thread. The destructor sets the stop event,
// which cuts the current wait short, then joins, because the thread works on this object through a
// plain pointer.
Watchdog::Watchdog(const SoakHost& host, Findings& findings, DWORD limitMs)
    : host_(host), findings_(findings), limitMs_(limitMs), last_(GetTickCount())
{
    stop_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    thread_.Reset(CreateThread(nullptr, 0, Watch, this, 0, nullptr));
}

Watchdog::~Watchdog()
{
    if (stop_)
        SetEvent(stop_.Get());
    if (thread_)
        WaitForSingleObject(thread_.Get(), INFINITE);
}

void Watchdog::Beat(const char* where)
{
    // The place is stored before the time, so a reader that sees the new time also sees its place.
    where_ = where;
    last_ = GetTickCount();
}

void Watchdog::Hang(const std::string& what)
{
    findings_.Problem("watchdog", what);
    findings_.PrintSummary();
    // The task library's list of its tasks and what each waits for, on standard error.
    if (host_.PrintAllStacks != nullptr)
        host_.PrintAllStacks();
    // ExitProcess does not flush the C streams as exit() would.
    std::fflush(nullptr);
    ExitProcess(kHangExitCode);
}

DWORD WINAPI Watchdog::Watch(void* raw)
{
    auto* self = static_cast<Watchdog*>(raw);
    while (WaitForSingleObject(self->stop_.Get(), 500) == WAIT_TIMEOUT) {
        const DWORD quiet = GetTickCount() - self->last_;
        if (quiet >= self->limitMs_)
            self->Hang("no progress for " + std::to_string(quiet / 1000) + " s during " +
                       std::string(self->where_.load()) + ": a party hangs");
    }
    return 0;
}

}  // namespace soak
