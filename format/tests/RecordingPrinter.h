// A printer for the formatter's tests that keeps every device call in order, like an
// in-memory connection: "out <bytes>" for OutputBytes, "esc<mode> <bytes>" for OutputEscape,
// "delay <ms>" for Delay, and, through BracketLog, "[" and "]" for the error library's
// protocol-stack bracket.  Every ExpandCommand call is kept too.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "abi/faultlib32.h"
#include "format/SimplePrinter.h"
#include "tests/support/FakeErrorLibrary.h"

namespace format_test {

// Writing print buffers: "AB" ESC "9" "CD".
#define ESC "\x1b"

struct ExpandCall {
    std::uint8_t Code;
    std::string Argument;
};

class RecordingPrinter : public format::TSimplePrinter {
public:
    bool Escape = false;                 // UsesEscapeOutput's answer
    bool EndOnText = true;               // EndModeOnText's answer
    int PutCharCopies = 1;               // bytes PutChar writes per byte
    std::function<std::uint8_t(std::uint8_t)> Translate;  // none: the base translation
    std::set<int> FailingOutputs;        // output calls (1-based) that answer false
    int ThrowingOutput = 0;              // the output call (1-based) that throws, 0 none

    std::vector<std::string> Events;
    std::vector<ExpandCall> Expanded;
    int OutputCalls = 0;

    // The bytes of every output call, back to back.
    std::string Printed() const;
    // The codes of the commands expanded, in order, as a text ("245").
    std::string ExpandedCodes() const;

    bool UsesEscapeOutput() const override { return Escape; }
    bool EndModeOnText(std::int32_t) const override { return EndOnText; }
    bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t chunkMode) override;
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override;
    void Delay(std::int32_t milliseconds) override;
    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override;
    void PutChar(std::uint8_t byte, format::tPutCharBuffer& buffer, std::int32_t& count) override;
    std::uint8_t TranslateChar(std::uint8_t byte) override;

private:
    bool Output(std::string event);
    std::string PrintedBytes;
};

// Prints text (its bytes as they are, 0 bytes included) and answers Print's result.
bool PrintText(format::TSimplePrinter& printer, std::string_view text);

// The fake error library, with its protocol-stack bracket also written into an event list.
class BracketLog {
public:
    explicit BracketLog(std::vector<std::string>& events);
    ~BracketLog();
    BracketLog(const BracketLog&) = delete;
    BracketLog& operator=(const BracketLog&) = delete;

    int Depth() const { return Fake.ProtocolDepth; }

private:
    testing_support::FakeErrorLibrary Fake;
    faultlib::Api Table{};
};

}  // namespace format_test
