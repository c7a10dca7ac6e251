// Print buffers drawn at random from the whole grammar, for comparing the formatter with its
// reference: receipt lines, and text with line ends, 0 bytes, Cyrillic and dropped bytes;
// immediate commands
// (sizes, end of form, bell, drawer, character sets, ESC ESC, codes without meaning);
// argument commands with numbers, hex text, pauses and raw bytes, closed by an ESC and a
// consumed byte that may itself be an ESC; and, at the end, a command left incomplete.
#pragma once

#include <cstdint>
#include <string>

namespace format_test {

// A small generator with a fixed sequence for each seed, the same on every platform.
class CaseRandom {
public:
    explicit CaseRandom(std::uint32_t seed) : State(seed * 2654435761u + 1u) {}
    std::uint32_t Next()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    // 0 to count - 1.
    int Below(int count) { return static_cast<int>(Next() % static_cast<std::uint32_t>(count)); }
    bool Percent(int percent) { return Below(100) < percent; }

private:
    std::uint32_t State;
};

// A buffer of about pieces text runs and commands.
std::string GeneratePrintBuffer(CaseRandom& random, int pieces);

}  // namespace format_test
