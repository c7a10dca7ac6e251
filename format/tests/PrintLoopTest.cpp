// The print loop: passes split by 'W', the output of chunks and memory blocks inside the
// protocol-stack bracket, failed and raising output, and bad sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/Commands.h"
#include "format/tests/RecordingPrinter.h"

namespace {

using format_test::PrintText;
using format_test::RecordingPrinter;
using Events = std::vector<std::string>;

// Gives each test one printer whose Events list takes output calls, pauses and protocol-stack
// brackets in a single sequence, so one comparison checks content and order together. Loops inside
// a test share that printer and must reset what the previous row left in it.
class PrintLoopTest : public ::testing::Test {
protected:
    RecordingPrinter Printer;
    // Declared after Printer because it holds on to Printer.Events; destruction in reverse order
    // ends the logging while that list still exists.
    format_test::BracketLog Log{Printer.Events};
};

struct PauseCase {
    const char* Argument;
    bool Escape;
    Events Expected;
};

// "ab" ESC 'W' argument ESC '9' "cd": without a split the '9' is the consumed byte; after a
// split the next pass starts at the closing ESC and reads ESC '9' as a form feed.
const PauseCase kPauseCases[] = {
    {"0", false, {"[", "out abcd", "]"}},
    {"abc", false, {"[", "out abcd", "]"}},
    {"-1", false, {"[", "out ab", "]", "[", "out \x0c" "cd", "]"}},
    {"250", false, {"[", "out ab", "]", "delay 250", "[", "out \x0c" "cd", "]"}},
    {"0", true, {"[", "out ab", "]", "[", "out cd", "]"}},
    {"250", true, {"[", "out ab", "]", "delay 250", "[", "esc1 \x0c", "]", "[", "out cd", "]"}},
};

// An argument of 0 or one that is no number keeps the buffer in one pass, -1 splits it without a
// "delay" event, and 250 splits it with one. On the escape path "ab" and "cd" are separate chunks
// even without a split, because the command between them changes the chunk mode.
TEST_F(PrintLoopTest, PauseSplitsThePrintBuffer)
{
    for (const PauseCase& c : kPauseCases) {
        Printer.Events.clear();
        Printer.Escape = c.Escape;
        EXPECT_TRUE(PrintText(Printer, std::string("ab" ESC "W") + c.Argument + ESC "9cd"));
        EXPECT_EQ(Printer.Events, c.Expected) << "'W' " << c.Argument << (c.Escape ? ", escape output" : "");
        EXPECT_EQ(Log.Depth(), 0);
    }
}

TEST_F(PrintLoopTest, PassStopsAtTheClosingEscape)
{
    const std::string buffer = "ab" ESC "W250" ESC "9cd";
    format::tPrintBuffers queue;
    std::int32_t position = 0;
    std::int32_t pause = 0;
    Printer.FormatBuffer(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::int32_t>(buffer.size()),
                         queue, position, pause);
    // "ab" takes 2 bytes, ESC 'W' 2 and "250" 3, so the pass stops at index 7, on the closing ESC
    // and not behind it.
    EXPECT_EQ(position, 7);
    EXPECT_EQ(pause, 250);
    ASSERT_EQ(buffer[7], '\x1b');

    // Goes on from the position the first call left; pause has to come back as 0 and not keep the
    // old 250.
    Printer.FormatBuffer(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::int32_t>(buffer.size()),
                         queue, position, pause);
    EXPECT_EQ(position, static_cast<std::int32_t>(buffer.size()));
    EXPECT_EQ(pause, 0);
}

struct FailureCase {
    const char* Name;
    bool Escape;
    std::set<int> Failing;  // the output calls (1-based) that answer false
    bool Result;
    int OutputCalls;
    Events Expected;
};

// Two passes: "AB" ESC '9' "CD", a 5 ms pause, then ESC '9' "EF": five writes on the escape
// path, two on the memory path.  The first failed write is the last output of the print and
// no pause follows it.
const FailureCase kFailureCases[] = {
    {"all sent", true, {}, true, 5,
     {"[", "out AB", "]", "[", "esc1 \x0c", "]", "[", "out CD", "]", "delay 5", "[", "esc1 \x0c", "]", "[", "out EF", "]"}},
    {"write 1 (first chunk of the first pass) fails", true, {1}, false, 1, {"[", "out AB", "]"}},
    {"write 2 (middle chunk) fails", true, {2}, false, 2, {"[", "out AB", "]", "[", "esc1 \x0c", "]"}},
    {"write 3 (last chunk of the first pass) fails", true, {3}, false, 3,
     {"[", "out AB", "]", "[", "esc1 \x0c", "]", "[", "out CD", "]"}},
    {"write 4 (first chunk of the last pass) fails", true, {4}, false, 4,
     {"[", "out AB", "]", "[", "esc1 \x0c", "]", "[", "out CD", "]", "delay 5", "[", "esc1 \x0c", "]"}},
    {"write 5 (the last chunk) fails", true, {5}, false, 5,
     {"[", "out AB", "]", "[", "esc1 \x0c", "]", "[", "out CD", "]", "delay 5", "[", "esc1 \x0c", "]", "[", "out EF", "]"}},
    {"every write fails", true, {1, 2, 3, 4, 5}, false, 1, {"[", "out AB", "]"}},
    {"memory path, all sent", false, {}, true, 2, {"[", "out AB\x0c" "CD", "]", "delay 5", "[", "out \x0c" "EF", "]"}},
    {"memory path, write 1 (the first pass) fails", false, {1}, false, 1, {"[", "out AB\x0c" "CD", "]"}},
    {"memory path, write 2 (the last pass) fails", false, {2}, false, 2,
     {"[", "out AB\x0c" "CD", "]", "delay 5", "[", "out \x0c" "EF", "]"}},
    {"memory path, every write fails", false, {1, 2}, false, 1, {"[", "out AB\x0c" "CD", "]"}},
};

TEST_F(PrintLoopTest, AFailedWriteEndsThePrintAtOnce)
{
    for (const FailureCase& c : kFailureCases) {
        Printer.Events.clear();
        Printer.OutputCalls = 0;
        Printer.Escape = c.Escape;
        Printer.FailingOutputs = c.Failing;
        EXPECT_EQ(PrintText(Printer, "AB" ESC "9" "CD" ESC "W5" ESC "9EF"), c.Result) << c.Name;
        EXPECT_EQ(Printer.OutputCalls, c.OutputCalls) << c.Name;
        EXPECT_EQ(Printer.Events, c.Expected) << c.Name;
        EXPECT_EQ(Log.Depth(), 0) << c.Name;
    }
}

// A print that failed leaves nothing behind: the next print on the same printer starts with
// an empty queue and sends exactly its own buffer.
TEST_F(PrintLoopTest, APrintAfterAFailedOneSendsOnlyItsOwnBuffer)
{
    for (const bool escape : {false, true}) {
        Printer.Events.clear();
        Printer.OutputCalls = 0;
        Printer.Escape = escape;
        Printer.FailingOutputs = {1};
        EXPECT_FALSE(PrintText(Printer, "AB" ESC "9" "CD"));
        Printer.Events.clear();
        EXPECT_TRUE(PrintText(Printer, "EF"));
        EXPECT_EQ(Printer.Events, (Events{"[", "out EF", "]"})) << (escape ? "escape path" : "memory path");
    }
}

// Memory path: one bracket per pass, even for a pass without output.  Escape path: one per
// chunk, so none here.
TEST_F(PrintLoopTest, EmptyPassesAreBracketedOnTheMemoryPath)
{
    // Two pauses make three passes: the first ends at the first "W5", the second reads ESC '=' and
    // ends at the second "W5", the third reads the last ESC '='.
    const std::string buffer = ESC "W5" ESC "=" ESC "W5" ESC "=";
    EXPECT_TRUE(PrintText(Printer, buffer));
    EXPECT_EQ(Printer.Events, (Events{"[", "]", "delay 5", "[", "]", "delay 5", "[", "]"}));

    Printer.Events.clear();
    Printer.Escape = true;
    EXPECT_TRUE(PrintText(Printer, buffer));
    EXPECT_EQ(Printer.Events, (Events{"delay 5", "delay 5"}));
}

TEST_F(PrintLoopTest, RaisingOutputLeavesTheBracket)
{
    for (const bool escape : {false, true}) {
        Printer.Events.clear();
        Printer.OutputCalls = 0;
        Printer.Escape = escape;
        // Set again for each path, because the first round leaves kSizeDouble behind and the last
        // check could then pass without ESC '5' having done anything.
        Printer.WidthState = format::kSizeOpen;
        // Raises at the form feed on the escape path, so "CD" must not appear, and at the only
        // call on the memory path. The raising call is itself in Events because the printer
        // records a call before it throws.
        Printer.ThrowingOutput = escape ? 2 : 1;
        EXPECT_THROW(PrintText(Printer, ESC "5" "AB" ESC "9" "CD"), std::runtime_error);
        EXPECT_EQ(Log.Depth(), 0);
        const Events expected = escape ? Events{"[", "out AB", "]", "[", "esc1 \x0c", "]"}
                                       : Events{"[", "out AB\x0c" "CD", "]"};
        EXPECT_EQ(Printer.Events, expected);
        EXPECT_EQ(Printer.WidthState, format::kSizeDouble) << "the state reached stays";
    }
}

class RaisingExpansion : public RecordingPrinter {
public:
    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override
    {
        if (code == format::command::kFormFeed)
            throw std::runtime_error("no form feed");
        RecordingPrinter::ExpandCommand(code, argument, expansion);
    }
};

TEST(PrintLoop, RaisingExpansionPassesToTheCaller)
{
    RaisingExpansion printer;
    format_test::BracketLog log(printer.Events);
    printer.Escape = true;
    // The -1 splits the buffer, so "AB" is out before the second pass raises at ESC '9'. "CD"
    // belongs to that pass and is not sent, since output waits until the whole pass is formatted.
    EXPECT_THROW(PrintText(printer, "AB" ESC "W-1" ESC "=" "CD" ESC "9"), std::runtime_error);
    EXPECT_EQ(log.Depth(), 0);
    EXPECT_EQ(printer.Events, (Events{"[", "out AB", "]"}));
}

struct BadSizeCase {
    const char* Name;
    const char* Data;
    std::int32_t Size;
    bool Result;
};

const BadSizeCase kBadSizeCases[] = {
    {"negative size", "AB", -1, false},
    {"most negative size", "AB", INT32_MIN, false},
    {"null data with a size", nullptr, 2, false},
    {"size 0", "AB", 0, true},
    {"null data, size 0", nullptr, 0, true},
};

TEST_F(PrintLoopTest, BadSizesGiveNoOutput)
{
    for (const bool escape : {false, true}) {
        Printer.Escape = escape;
        for (const BadSizeCase& c : kBadSizeCases) {
            EXPECT_EQ(Printer.Print(reinterpret_cast<const std::uint8_t*>(c.Data), c.Size), c.Result) << c.Name;
            // Brackets are logged in Events as well, so size 0 must not even open the empty
            // bracket that a pass without output gets on the memory path.
            EXPECT_TRUE(Printer.Events.empty()) << c.Name;
        }
    }
}

TEST_F(PrintLoopTest, SendCommandBytesTakesTheCommandChannel)
{
    const std::uint8_t bytes[] = {'x', 'y'};
    // Call 1 goes to OutputBytes and succeeds, call 2 to OutputEscape and fails, which shows that
    // the printer's answer is handed back.
    Printer.FailingOutputs = {2};
    EXPECT_TRUE(Printer.SendCommandBytes(bytes, 2));
    Printer.Escape = true;
    EXPECT_FALSE(Printer.SendCommandBytes(bytes, 2));
    EXPECT_EQ(Printer.Events, (Events{"out xy", "esc1 xy"}));
}

}  // namespace

// A print started from inside an output call of the same printer (a port driver calling back
// into its host, say) gets room of its own: neither print disturbs the other's chunks.
class ReenteringPrinter : public RecordingPrinter {
public:
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override
    {
        const bool sent = RecordingPrinter::OutputBytes(data, length);
        // The count drops before the nested print starts, so that print's own output calls find 0
        // and do not start another; otherwise the calls would recurse without end.
        if (Nested-- > 0)
            PrintText(*this, "in" ESC "9" "ner");
        return sent;
    }
    int Nested = 1;
};

TEST(PrintLoop, APrintFromInsideAnOutputCallHasItsOwnRoom)
{
    for (const bool escape : {false, true}) {
        ReenteringPrinter printer;
        printer.Escape = escape;
        ASSERT_TRUE(PrintText(printer, "AB" ESC "9" "CD"));
        const Events expected = escape ? Events{"out AB", "out in", "esc1 \x0c", "out ner", "esc1 \x0c", "out CD"}
                                       : Events{"out AB\x0c" "CD", "out in\x0c" "ner"};
        EXPECT_EQ(printer.Events, expected) << (escape ? "escape path" : "memory path");
    }
}
