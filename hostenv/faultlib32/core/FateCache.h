// The rule table's decisions for the codes reported lately, read without the library's lock:
// a driver reports its trace code and asks NeedProcessForCode for it on every call, and a
// lock per question would cost more than the whole answer.  Each entry carries the table's
// generation of the moment it was decided in; every change of rules or marks starts a new
// generation, so that no entry decided before the change is taken after it.  Platform-free and
// header-only.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "hostenv/faultlib32/core/Rules.h"

namespace faultlib::core {

class FateCache {
public:
    static constexpr std::size_t kSlots = 64;

    FateCache() = default;
    FateCache(const FateCache&) = delete;
    FateCache& operator=(const FateCache&) = delete;

    // The decision for code when one of the current generation is kept; any thread, no lock.
    bool Find(std::int32_t code, Fate& fate) const noexcept
    {
        const std::uint32_t generation = generation_.load(std::memory_order_acquire);
        const std::uint64_t entry = slots_[Index(code)].load(std::memory_order_acquire);
        const auto fateNumber = static_cast<std::uint32_t>(entry >> 32) & kFateMask;
        if (fateNumber == 0 || static_cast<std::uint32_t>(entry) != static_cast<std::uint32_t>(code) ||
            (entry >> kGenerationShift) != (generation & kGenerationMask))
            return false;
        fate = static_cast<Fate>(fateNumber - 1);
        return true;
    }

    // Keeps a decision just taken from the table; under the library's lock, so that no change
    // comes between the decision and its generation.
    void Store(std::int32_t code, Fate fate) noexcept
    {
        const std::uint64_t generation = generation_.load(std::memory_order_relaxed) & kGenerationMask;
        const std::uint64_t fateNumber = static_cast<std::uint32_t>(fate) + 1;
        slots_[Index(code)].store((generation << kGenerationShift) | (fateNumber << 32) | static_cast<std::uint32_t>(code),
                         std::memory_order_release);
    }

    // After every change of the rules or marks, under the library's lock: every kept decision
    // is stale from now on.
    void Forget() noexcept { generation_.fetch_add(1, std::memory_order_release); }

private:
    // An entry: the code in the low 32 bits, the fate + 1 in the next 2 (0: empty slot), the
    // generation's low 30 bits above them.
    static constexpr std::uint32_t kFateMask = 3;
    static constexpr unsigned kGenerationShift = 34;
    static constexpr std::uint64_t kGenerationMask = (std::uint64_t{1} << 30) - 1;
    static_assert(static_cast<std::uint32_t>(Fate::Raised) + 1 <= kFateMask, "a fate fits its bits");
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "an entry is read in one piece without a lock");

    static std::size_t Index(std::int32_t code) noexcept
    {
        // Fibonacci hashing spreads neighbouring codes over the slots.
        return (static_cast<std::uint32_t>(code) * 2654435769u) >> 26;
    }
    static_assert(kSlots == 64, "the hash keeps the top 6 bits");

    std::atomic<std::uint32_t> generation_{0};
    std::array<std::atomic<std::uint64_t>, kSlots> slots_{};
};

}  // namespace faultlib::core
