// Which calls of the task library's interface a test host has armed to raise a structured
// exception (TaskRaiseIn): per function the point of the raise (on entry, on return), the task
// whose thread must make the call (0: any thread) and how many calls are left to raise.
// Platform-free: the library raises when TakeRaise says so.  Not thread-safe, except
// MayRaise: its owner (ArmedRaise.cpp) guards the rest with a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tasklib32 {

// The interface functions, numbered by their ordinals.
enum class Function : std::int32_t {
    GetTaskHandle = 1,
    GetTaskInfo = 2,
    WaitSignal = 3,
    SendSignal = 4,
    RemoveSignals = 5,
    GetSystemSleepTime = 6,
    GetSignalExistsHandle = 7,
    GetNoSwitchMode = 8,
    IsInitializeFinalize = 9,
    PrintAllStacks = 10,
    IsInTrustedThread = 11,
};
constexpr std::int32_t kFunctionCount = 11;

// Where in an armed call the raise comes: before it changes anything, or after all its work.
enum class RaisePoint : std::int32_t { OnEntry = 0, OnReturn = 1 };

// The task filter that lets calls of every thread raise, task or not.
constexpr std::int32_t kAnyThread = 0;

// The function exported under exactly that name; none for any other name.
std::optional<Function> FunctionByName(std::string_view name) noexcept;

class RaiseArming {
public:
    RaiseArming() = default;
    RaiseArming(const RaiseArming&) = delete;
    RaiseArming& operator=(const RaiseArming&) = delete;

    // TaskRaiseIn: the next `count` calls of `function` made on the thread of `task`
    // (kAnyThread: on any thread) raise at point `when` (a RaisePoint number).  Replaces the
    // function's earlier arming; count <= 0 disarms it.  A null or empty name disarms
    // everything and zeroes the raise count (DisarmAll).  An unknown name, or a `when` that is
    // no RaisePoint, changes nothing.
    void Arm(const char* function, std::int32_t task, std::int32_t when, std::int32_t count) noexcept;
    // Nothing armed, raise count 0.
    void DisarmAll() noexcept;

    // Whether the function has an arming at all; one relaxed load, for the unarmed path.  Safe
    // without the owner's lock.
    bool MayRaise(Function function) const noexcept
    {
        return (armed_.load(std::memory_order_relaxed) & Bit(function)) != 0;
    }
    // A call of `function` reaches `point` on the thread of task `callerTask` (0: a thread that
    // is no task).  True when it must raise now; then it is counted and its arming has one
    // call less (disarmed after the last).
    bool TakeRaise(Function function, RaisePoint point, std::int32_t callerTask) noexcept;
    // Raises taken since the start or the last DisarmAll.
    std::int32_t RaiseCount() const noexcept;

private:
    struct Arming {
        RaisePoint Point = RaisePoint::OnEntry;
        std::int32_t Task = kAnyThread;
        std::int32_t Remaining = 0;  // 0: not armed
    };

    static constexpr std::uint32_t Bit(Function function) noexcept
    {
        return 1u << static_cast<std::uint32_t>(function);
    }
    Arming& Slot(Function function) noexcept { return slots_[static_cast<std::size_t>(function) - 1]; }

    // Bit n set while the function of ordinal n is armed.
    std::atomic<std::uint32_t> armed_{0};
    std::array<Arming, kFunctionCount> slots_{};
    std::uint32_t raises_ = 0;
};

}  // namespace tasklib32
