// The print fuzzer's printer and error library.
#include "fuzz/FuzzPrinter.h"

#include <cstdio>
#include <cstdlib>

#include "diagnostics/ErrorLibrary.h"
#include "format/Commands.h"

namespace fuzz {

namespace {

// Brackets currently open: 0 outside any, and exactly 1 whenever Output is called.
int gDepth = 0;
// SetErrorLibrary is given this table's address, so the table has static storage and outlasts the
// function that fills it.
faultlib::Api gTable{};

void SP_STDCALL Enter() { ++gDepth; }
void SP_STDCALL Leave() { --gDepth; }

}  // namespace

// Aborting makes libFuzzer treat the input as a crash and keep it, so a broken promise is reported
// just like a memory error.
void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "print fuzzer: broken promise: %s\n", what);
        std::abort();
    }
}

int ProtocolDepth() { return gDepth; }

void InstallCountingErrorLibrary()
{
    // The default table is copied first, so every entry but the two bracket calls keeps its usual
    // function. Copying it later would overwrite Enter and Leave.
    gTable = diagnostics::DefaultErrorLibrary();
    gTable.EnterProtocolStack = Enter;
    gTable.LeaveProtocolStack = Leave;
    diagnostics::SetErrorLibrary(&gTable);
}

// Example: 0x51 has bits 0, 4 and 6 set, which gives Escape, FailPattern 1 and Configured. Bit 1
// is clear, so EndOnText is true as well, because that bit is read inverted.
FuzzSetup FuzzSetup::FromByte(std::uint8_t byte)
{
    FuzzSetup s{};
    s.Escape = (byte & 0x01) != 0;
    s.EndOnText = (byte & 0x02) == 0;
    s.DoubleBytes = (byte & 0x04) != 0;
    s.Translate = (byte & 0x08) != 0;
    s.FailPattern = (byte >> 4) & 0x03;
    s.Configured = (byte & 0x40) != 0;
    s.StartDouble = (byte & 0x80) != 0;
    return s;
}

// The output path is a separate argument, not taken from setup.Escape, so that the fuzzer can run
// one setup on both paths and compare them.
FuzzPrinter::FuzzPrinter(const FuzzSetup& setup, bool escape) : Setup(setup), EscapeOutput(escape)
{
    if (Setup.Configured) {
        // The header and the first select sequence fill their capacity exactly, while the second
        // is three bytes long and holds control characters.
        HeaderString.Store(std::string(format::kHeaderStringCapacity, 'h'));
        CharSets[0].SelectSequence.Store(std::string(format::kSelectSequenceCapacity, '0'));
        CharSets[1].SelectSequence.Store("\x1bR\x07");
        FeedLineCount = 255;
    }
    if (Setup.StartDouble) {
        WidthState = format::kSizeDouble;
        HeightState = format::kSizeDouble;
    }
}

bool FuzzPrinter::Output(char kind, std::int32_t mode, const std::uint8_t* data, std::int32_t length)
{
    Check(ProtocolDepth() == 1, "output inside exactly one protocol-stack bracket");
    Check(data != nullptr && length > 0, "output of at least one byte");
    // Recorded before the answer is chosen, so Printed also holds the bytes of calls that answer
    // false.
    Printed.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    const int call = ++OutputCalls;
    bool sent = true;
    switch (Setup.FailPattern) {
    case 1:
        sent = call != 1;
        break;
    case 2:
        // Odd calls succeed and even ones fail. OutputCalls is never reset, so the pattern runs on
        // into the second print.
        sent = call % 2 == 1;
        break;
    case 3:
        sent = false;
        break;
    default:
        break;
    }
    // Three bytes "abc" sent through OutputBytes are logged as "o0:3:abc+". The length keeps the
    // log unambiguous, because the bytes themselves may hold digits, colons or signs.
    Calls += kind + std::to_string(mode) + ":" + std::to_string(length) + ":";
    Calls.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    Calls += sent ? "+" : "-";
    return sent;
}

bool FuzzPrinter::OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t chunkMode)
{
    Check(EscapeOutput, "escape output only when the printer uses it");
    Check(chunkMode == format::kCommandMode, "command chunks carry mode 1");
    return Output('e', chunkMode, data, length);
}

bool FuzzPrinter::OutputBytes(const std::uint8_t* data, std::int32_t length) { return Output('o', 0, data, length); }

void FuzzPrinter::Delay(std::int32_t milliseconds)
{
    // Nothing waits here; the pause is only noted, for comparison between printers.
    Check(milliseconds > 0, "a delay is positive");
    Delays.push_back(milliseconds);
}

void FuzzPrinter::ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion)
{
    // Only counts; the expansion itself is left to the base class. PrintOn limits this count to
    // detect passes that make no progress.
    if (code == format::command::kEndOfPass)
        ++Passes;
    TSimplePrinter::ExpandCommand(code, argument, expansion);
}

void FuzzPrinter::PutChar(std::uint8_t byte, format::tPutCharBuffer& buffer, std::int32_t& count)
{
    TSimplePrinter::PutChar(byte, buffer, count);
    // The second call continues from the count the first one left, so the base class keeps control
    // of the buffer.
    if (Setup.DoubleBytes)
        TSimplePrinter::PutChar(byte, buffer, count);
}

std::uint8_t FuzzPrinter::TranslateChar(std::uint8_t byte)
{
    if (!Setup.Translate)
        return byte;
    // Character set 1 (after ESC 'A'): digits become letters, '!' is dropped, 'a' ends a line.
    if (ActiveCharSet != 0) {
        // For example '3' becomes 'D', three places after 'A'.
        if (byte >= '0' && byte <= '9')
            return static_cast<std::uint8_t>('A' + (byte - '0'));
        if (byte == '!')
            return 0;
        if (byte == 'a')
            return 0x0A;
        return byte;
    }
    if (byte == '~')
        return 0;
    if (byte == 0x0D)
        return 0x0A;
    // Flipping bit 0x20 swaps the case of an ASCII letter: 'a' (0x61) becomes 'A' (0x41) and back.
    // The range test keeps other bytes from being changed.
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))
        return static_cast<std::uint8_t>(byte ^ 0x20);
    return byte;
}

}  // namespace fuzz
