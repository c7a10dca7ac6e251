// The values a test host configures and the library only reports: the system sleep time, the
// two mode flags, and the count of PrintAllStacks calls.  Any thread may read or change them.
#pragma once

#include <cstdint>

namespace tasklib32 {

constexpr std::uint32_t kDefaultSystemSleepTimeMs = 10;

std::uint32_t SystemSleepTime();
void SetSystemSleepTime(std::uint32_t ms);
bool NoSwitchMode();
void SetNoSwitchMode(bool on);
bool InitializeFinalize();
void SetInitializeFinalize(bool on);
// Counts one PrintAllStacks call.
void CountPrintAllStacks();
std::int32_t PrintAllStacksCalls();

}  // namespace tasklib32
