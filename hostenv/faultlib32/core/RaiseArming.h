// Which calls of the error library's interface a test host has armed to raise a structured
// exception (FaultlibRaiseIn): per function the point of the raise (on entry, on return), a
// report code the calls must carry and how many calls are left to raise.  Free of any
// platform: the DLL raises when TakeRaise says so.  Safe to call from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hostenv/faultlib32/core/Platform.h"

namespace faultlib::core {

// The interface functions, numbered by their ordinals.
enum class Function : std::int32_t {
    GetErrorInfoSize = 1,
    GetErrorInfoPtr = 2,
    ProcessErrorRec = 3,
    ProcessFormatErrorRec = 4,
    NeedProcessForCode = 5,
    CutErrorFileIfNeed = 6,
    IgnoreError = 7,
    ExceptError = 8,
    ClearErrorSpecials = 9,
    EnterProtocolStack = 10,
    LeaveProtocolStack = 11,
    LastError = 12,
    EnterNoOSMode = 13,
    NoOSMode = 14,
};
constexpr std::int32_t kFunctionCount = 14;

// Where in an armed call the raise comes: before it does anything, or after all its work.
enum class RaisePoint : std::int32_t { OnEntry = 0, OnReturn = 1 };

// The report code filter that lets every call raise.
constexpr std::int32_t kAnyCode = -1;

// The function exported under exactly that name; none for any other name.
std::optional<Function> FunctionByName(std::string_view name) noexcept;
// The functions whose calls carry a report code (the record's, or their argument).
bool CarriesReportCode(Function function) noexcept;

class RaiseArming {
public:
    explicit RaiseArming(Lock& lock) noexcept : lock_(lock) {}
    RaiseArming(const RaiseArming&) = delete;
    RaiseArming& operator=(const RaiseArming&) = delete;

    // FaultlibRaiseIn: the next `count` calls of `function` that carry reportCode (kAnyCode:
    // every call; functions without a code: every call) raise at point `when` (a RaisePoint
    // number).  Replaces the function's earlier arming; count <= 0 disarms it.  A null or empty
    // name disarms everything and zeroes the raise count (DisarmAll).  An unknown name, or a
    // `when` that is no RaisePoint, changes nothing.
    void Arm(const char* function, std::int32_t reportCode, std::int32_t when, std::int32_t count) noexcept;
    // Nothing armed, raise count 0.
    void DisarmAll() noexcept;

    // Whether the function has an arming at all; one relaxed load, for the unarmed path.
    bool MayRaise(Function function) const noexcept
    {
        return (armed_.load(std::memory_order_relaxed) & Bit(function)) != 0;
    }
    // A call of `function` reaches `point`, carrying `code` (none: a call without one, such as
    // a report call with a null record).  True when it must raise now; then it is counted and
    // its arming has one call less (disarmed after the last).
    bool TakeRaise(Function function, RaisePoint point, std::optional<std::int32_t> code) noexcept;
    // Raises taken since the start or the last DisarmAll.
    std::int32_t RaiseCount() const noexcept;

private:
    struct Arming {
        RaisePoint Point = RaisePoint::OnEntry;
        std::int32_t ReportCode = kAnyCode;
        std::int32_t Remaining = 0;  // 0: not armed
    };

    static constexpr std::uint32_t Bit(Function function) noexcept
    {
        return 1u << static_cast<std::uint32_t>(function);
    }
    static Arming& Slot(std::array<Arming, kFunctionCount>& slots, Function function) noexcept
    {
        return slots[static_cast<std::size_t>(function) - 1];
    }

    Lock& lock_;
    // Bit n set while the function of ordinal n is armed; written under lock_, read without.
    std::atomic<std::uint32_t> armed_{0};
    // Guarded by lock_.
    std::array<Arming, kFunctionCount> slots_{};
    std::uint32_t raises_ = 0;
};

}  // namespace faultlib::core
