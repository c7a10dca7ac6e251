// Parties that run at once: independent threads, and tasks of the task library (which run one
// at a time and switch only inside the library's waits).  A party's body must not block
// outside the driver and the task library: a task that did would hold every other task up.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win32Objects.h"
#include "tests/soak/SoakHost.h"

namespace soak {

class Crew {
public:
    explicit Crew(const SoakHost& host) : host_(host) {}
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    // Waits for every party still running.
    ~Crew();

    // False when the system or the task library refuses the party.
    bool AddThread(std::function<void()> body);
    bool AddTask(const std::string& name, std::function<void()> body);
    // True when every party has ended within timeoutMs.
    bool Join(DWORD timeoutMs);

private:
    const SoakHost& host_;
    std::vector<std::unique_ptr<std::function<void()>>> bodies_;
    std::vector<std::unique_ptr<platform::win32::KernelHandle>> threads_;
    std::vector<std::int32_t> tasks_;
    bool joined_ = false;
};

// Lets others run for about a millisecond: a task waits in the task library, so that the
// other tasks get their turn; a thread sleeps.
void Nap(const SoakHost& host, bool task);

}  // namespace soak
