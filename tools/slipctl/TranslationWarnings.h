// The warnings of `slipctl print --text` about characters that reach the printer as something
// else: code page 1251 characters that the active character set passes unchanged, so that the
// printer's code page 866 shows another glyph for them (the typographic quotes, dashes, €, °,
// the non-breaking space, ...), or turns into '_'.  It follows the print buffer as the
// formatter reads it (format/FormatPass.h): text, commands and their arguments, and the
// character set that ESC '1', '@' and 'A' make active.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/slipctl/CharacterSets.h"
#include "tools/slipctl/TextNotation.h"

namespace slipctl {

struct TranslationWarning {
    int Line = 0;
    int Column = 0;
    std::string Text;  // "'«' (U+00AB) reaches the printer as 0xAB, which code page 866 prints as 'л'"
};

class TranslationWarnings {
public:
    explicit TranslationWarnings(CharacterSets sets) : sets_(std::move(sets)) {}

    // Every byte of the print buffer in order.
    void Feed(const ConvertedByte& byte);

    // The first kKept warnings, and how many there were in all.
    const std::vector<TranslationWarning>& Kept() const { return kept_; }
    std::size_t Count() const { return count_; }
    static constexpr std::size_t kKept = 20;

private:
    enum class State { Text, Code, Argument, AfterArgument };
    void Warn(const ConvertedByte& byte, std::uint8_t printed);

    CharacterSets sets_;
    int active_ = 0;
    State state_ = State::Text;
    std::uint8_t code_ = 0;
    std::string pauseArgument_;
    std::vector<TranslationWarning> kept_;
    std::size_t count_ = 0;
};

}  // namespace slipctl
