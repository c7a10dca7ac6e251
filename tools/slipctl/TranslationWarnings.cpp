// Following the print buffer for characters that print as something else.
#include "tools/slipctl/TranslationWarnings.h"

#include <cstdio>

#include "format/Commands.h"
#include "tools/slipctl/CodePages.h"

namespace slipctl {
namespace {

namespace cmd = format::command;
// Follows the print buffer one byte at a time and records characters that will not print as
// written. Feed is a state machine: an ESC leads from text to a command code, some codes lead on
// to an argument, and an ESC closes that. State, active set and pause text last from call to call,
// so one object must get one buffer, in order and without gaps.
constexpr std::uint8_t kUnderscore = '_';
constexpr std::size_t kLongestPauseArgument = 64;

std::string Utf8(char32_t codePoint)
{
    std::string text;
    AppendUtf8(codePoint, text);
    return text;
}

}  // namespace

void TranslationWarnings::Feed(const ConvertedByte& byte)
{
    const std::uint8_t b = byte.Byte;
    switch (state_) {
    case State::Text:
        if (b == cmd::kEscape) {
            state_ = State::Code;
            return;
        }
        // Bytes written as \xHH are deliberate and draw no warning; bytes below 0x80 are not
        // checked.
        if (byte.FromCharacter && b >= 0x80) {
            const std::uint8_t printed = Translate(sets_.Set[active_], b);
            if (printed == b || (printed == kUnderscore && b != kUnderscore))
                Warn(byte, printed);
        }
        return;
    case State::Code:
        code_ = b;
        if (b >= cmd::kFirstArgumentCode) {
            pauseArgument_.clear();
            state_ = State::Argument;
            return;
        }
        // Initializing also returns to set 0, so the characters after it are judged by that set.
        if (b == cmd::kInitialize || b == cmd::kSelectCharSet0)
            active_ = 0;
        else if (b == cmd::kSelectCharSet1)
            active_ = 1;
        state_ = State::Text;
        return;
    case State::Argument:
        if (b != cmd::kEscape) {
            // The test lets in one byte more than the limit: at 65 bytes the size itself marks the
            // argument as too long, and the check at the closing ESC then takes it for no pause.
            if (code_ == cmd::kPause && pauseArgument_.size() <= kLongestPauseArgument)
                pauseArgument_.push_back(static_cast<char>(b));
            return;
        }
        {
            // A 'W' with a pause ends the formatter's pass at this ESC, which the next pass
            // reads as a new command; any other closing ESC takes the byte after it along.
            std::int32_t pause = 0;
            const bool pauses = code_ == cmd::kPause && pauseArgument_.size() <= kLongestPauseArgument &&
                                format::ReadIntegerArgument(pauseArgument_, pause) && pause != 0;
            state_ = pauses ? State::Code : State::AfterArgument;
        }
        return;
    case State::AfterArgument:
        // The byte after the closing ESC belongs to the command, so it is neither checked nor read
        // as a code.
        state_ = State::Text;
        return;
    }
}

void TranslationWarnings::Warn(const ConvertedByte& byte, std::uint8_t printed)
{
    // Counted before the limit is tested, so Count() goes on rising after kKept warnings are
    // stored.
    ++count_;
    if (kept_.size() >= kKept)
        return;
    char codes[64];
    std::snprintf(codes, sizeof codes, "(U+%04X) reaches the printer as 0x%02X", static_cast<unsigned>(byte.CodePoint),
                  static_cast<unsigned>(printed));
    std::string text = "'" + Utf8(byte.CodePoint) + "' " + codes;
    if (printed == kUnderscore)
        text += ", an underscore: character set " + std::to_string(active_) + " has no replacement for it";
    else
        text += ", which code page 866 prints as '" + Utf8(CodePageToCodePoint(CodePage::Dos866, printed)) + "'";
    kept_.push_back({byte.Line, byte.Column, std::move(text)});
}

}  // namespace slipctl
