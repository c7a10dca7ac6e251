// A small deterministic random source for the soak: the same seed gives the same buffers and
// the same printer states, so a failing run can be repeated with its seed.
#pragma once

#include <cstdint>

namespace soak {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // splitmix64: every seed, 0 included, gives a full-period sequence.
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to bound - 1 (bound >= 1).
    int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
    // low to high, both included.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Percent(int chance) { return Below(100) < chance; }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() >> 56); }
    // A seed for another stream, so that parties running at once do not share one.
    std::uint64_t Fork() { return Next() ^ 0xA5A5A5A5DEADBEEFull; }

private:
    std::uint64_t state_;
};

}  // namespace soak
