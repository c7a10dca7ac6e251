// The printer the print fuzzer drives: it keeps every output call and pause, and checks the
// formatter's promises to the device on each call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/SimplePrinter.h"

namespace fuzz {

// How the first input byte configures the printer.
struct FuzzSetup {
    bool Escape;          // bit 0: command output through OutputEscape
    bool EndOnText;       // bit 1 clear: text ends a command chunk
    bool DoubleBytes;     // bit 2: PutChar writes every byte twice
    bool Translate;       // bit 3: swap letter case, 0x0D becomes 0x0A, '~' is dropped; in
                          // character set 1 digits become letters, '!' is dropped, 'a' is LF
    int FailPattern;      // bits 4-5: 0 no output fails, 1 the first, 2 every second, 3 all
    bool Configured;      // bit 6: header, select sequences and feed line count set
    bool StartDouble;     // bit 7: both size states start double, as after an earlier document

    static FuzzSetup FromByte(std::uint8_t byte);
};

class FuzzPrinter : public format::TSimplePrinter {
public:
    FuzzPrinter(const FuzzSetup& setup, bool escape);

    bool UsesEscapeOutput() const override { return EscapeOutput; }
    bool EndModeOnText(std::int32_t) const override { return Setup.EndOnText; }
    bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t chunkMode) override;
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override;
    void Delay(std::int32_t milliseconds) override;
    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override;
    void PutChar(std::uint8_t byte, format::tPutCharBuffer& buffer, std::int32_t& count) override;
    std::uint8_t TranslateChar(std::uint8_t byte) override;

    std::string Printed;                  // every output byte, in order
    std::string Calls;                    // every output call: kind, mode, length, bytes, answer
    std::vector<std::int32_t> Delays;
    int OutputCalls = 0;
    int Passes = 0;                       // end-of-pass expansions

private:
    bool Output(char kind, std::int32_t mode, const std::uint8_t* data, std::int32_t length);

    FuzzSetup Setup;
    bool EscapeOutput;
};

// The protocol-stack bracket's depth, counted by the error library the fuzzer installs.
int ProtocolDepth();
void InstallCountingErrorLibrary();

// Stops the run with a message when a promise is broken.
void Check(bool condition, const char* what);

}  // namespace fuzz
