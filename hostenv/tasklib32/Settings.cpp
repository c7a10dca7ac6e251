// The configured values.  Platform-free.
#include "hostenv/tasklib32/Settings.h"

#include <atomic>

namespace tasklib32 {
namespace {

// Keeps each configured value in an atomic of its own, so threads set and read them without a
// lock, but two values can't be changed as one step.
std::atomic<std::uint32_t> g_sleepTime{kDefaultSystemSleepTimeMs};
std::atomic<bool> g_noSwitchMode{false};
std::atomic<bool> g_initializeFinalize{false};
std::atomic<std::int32_t> g_printAllStacksCalls{0};

}  // namespace

std::uint32_t SystemSleepTime()
{
    return g_sleepTime.load();
}

void SetSystemSleepTime(std::uint32_t ms)
{
    g_sleepTime.store(ms);
}

bool NoSwitchMode()
{
    return g_noSwitchMode.load();
}

void SetNoSwitchMode(bool on)
{
    g_noSwitchMode.store(on);
}

bool InitializeFinalize()
{
    return g_initializeFinalize.load();
}

void SetInitializeFinalize(bool on)
{
    g_initializeFinalize.store(on);
}

void CountPrintAllStacks()
{
    // One atomic step, so calls counted by several threads at once are not lost.
    ++g_printAllStacksCalls;
}

std::int32_t PrintAllStacksCalls()
{
    return g_printAllStacksCalls.load();
}

}  // namespace tasklib32
