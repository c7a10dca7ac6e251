// Which calls of a host library's interface a test host has armed to raise a structured
// exception (the error library's FaultlibRaiseIn, the task library's TaskRaiseIn): per function
// the point of the raise (on entry, on return), a filter the calls must pass and how many calls
// are left to raise.  The library names its functions and says what its filter means; it
// raises when TakeRaise says so.  Platform-free and header-only.  RaiseArming is not
// thread-safe, except MayRaise; LockedRaiseArming, which the libraries use, holds a lock of
// the library's around the rest.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

namespace hostenv {

// Where in an armed call the raise comes: before it does anything, or after all its work.
enum class RaisePoint : std::int32_t { OnEntry = 0, OnReturn = 1 };

// Interface describes one library's interface:
//   Function                          its functions, an enum numbered by their ordinals from 1
//   kFunctionNames                    the exported names, at index ordinal - 1
//   Call                              what a call brings for the filter
//   Passes(function, filter, call)    whether the call passes the filter it was armed with
template <class Interface>
class RaiseArming {
public:
    using Function = typename Interface::Function;
    using Call = typename Interface::Call;
    static constexpr std::size_t kFunctionCount = std::size(Interface::kFunctionNames);
    static_assert(kFunctionCount < 32, "one bit of the armed set per ordinal");

    RaiseArming() = default;
    RaiseArming(const RaiseArming&) = delete;
    RaiseArming& operator=(const RaiseArming&) = delete;

    // The function exported under exactly that name; none for any other name.
    static std::optional<Function> FunctionByName(std::string_view name) noexcept
    {
        for (std::size_t i = 0; i < kFunctionCount; ++i) {
            if (Interface::kFunctionNames[i] == name)
                return static_cast<Function>(i + 1);
        }
        return std::nullopt;
    }

    // The next `count` calls of `function` that pass `filter` raise at point `when` (a
    // RaisePoint number).  Replaces the function's earlier arming; count <= 0 disarms it.  A
    // null or empty name disarms everything and zeroes the raise count (DisarmAll).  An unknown
    // name, or a `when` that is no RaisePoint, changes nothing.
    void Arm(const char* function, std::int32_t filter, std::int32_t when, std::int32_t count) noexcept
    {
        if (function == nullptr || *function == '\0') {
            DisarmAll();
            return;
        }
        const std::optional<Function> found = FunctionByName(function);
        if (!found || (when != static_cast<std::int32_t>(RaisePoint::OnEntry) &&
                       when != static_cast<std::int32_t>(RaisePoint::OnReturn)))
            return;
        Arming& arming = Slot(*found);
        arming.Point = static_cast<RaisePoint>(when);
        arming.Filter = filter;
        arming.Remaining = count > 0 ? count : 0;
        const std::uint32_t armed = armed_.load(std::memory_order_relaxed);
        armed_.store(count > 0 ? armed | Bit(*found) : armed & ~Bit(*found), std::memory_order_relaxed);
    }
    // Nothing armed, raise count 0.
    void DisarmAll() noexcept
    {
        slots_.fill(Arming{});
        raises_ = 0;
        armed_.store(0, std::memory_order_relaxed);
    }

    // Whether the function has an arming at all; one relaxed load, for the unarmed path.  Safe
    // without the library's lock.
    bool MayRaise(Function function) const noexcept
    {
        return (armed_.load(std::memory_order_relaxed) & Bit(function)) != 0;
    }
    // A call of `function` reaches `point`, bringing `call` for the filter.  True when it must
    // raise now; then it is counted and its arming has one call less (disarmed after the last).
    bool TakeRaise(Function function, RaisePoint point, Call call) noexcept
    {
        Arming& arming = Slot(function);
        if (arming.Remaining <= 0 || arming.Point != point)
            return false;
        if (!Interface::Passes(function, arming.Filter, call))
            return false;
        if (--arming.Remaining == 0)
            armed_.store(armed_.load(std::memory_order_relaxed) & ~Bit(function), std::memory_order_relaxed);
        if (raises_ < static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            ++raises_;
        return true;
    }
    // Raises taken since the start or the last DisarmAll.
    std::int32_t RaiseCount() const noexcept { return static_cast<std::int32_t>(raises_); }

private:
    struct Arming {
        RaisePoint Point = RaisePoint::OnEntry;
        std::int32_t Filter = 0;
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

// RaiseArming under a lock of the library's (Lock, held for a scope by a Hold made from it),
// so that any thread may arm it and reach an armed call; MayRaise takes no lock.  The lock is
// the library's own, not its working lock, so that arming never waits for the library's work;
// it is not held while the library raises.
template <class Interface, class Lock, class Hold>
class LockedRaiseArming {
public:
    using Function = typename RaiseArming<Interface>::Function;
    using Call = typename RaiseArming<Interface>::Call;

    constexpr explicit LockedRaiseArming(Lock& lock) noexcept : lock_(lock) {}
    LockedRaiseArming(const LockedRaiseArming&) = delete;
    LockedRaiseArming& operator=(const LockedRaiseArming&) = delete;

    static std::optional<Function> FunctionByName(std::string_view name) noexcept
    {
        return RaiseArming<Interface>::FunctionByName(name);
    }
    // As RaiseArming's functions of the same names, each under the lock.
    void Arm(const char* function, std::int32_t filter, std::int32_t when, std::int32_t count) noexcept
    {
        Hold hold(lock_);
        arming_.Arm(function, filter, when, count);
    }
    void DisarmAll() noexcept
    {
        Hold hold(lock_);
        arming_.DisarmAll();
    }
    bool MayRaise(Function function) const noexcept { return arming_.MayRaise(function); }
    bool TakeRaise(Function function, RaisePoint point, Call call) noexcept
    {
        Hold hold(lock_);
        return arming_.TakeRaise(function, point, call);
    }
    std::int32_t RaiseCount() const noexcept
    {
        Hold hold(lock_);
        return arming_.RaiseCount();
    }

private:
    Lock& lock_;
    RaiseArming<Interface> arming_;
};

}  // namespace hostenv
