// The base command table and the printer's bounded text fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "format/Commands.h"
#include "format/tests/RecordingPrinter.h"

namespace {

using namespace format::command;
using format_test::RecordingPrinter;

// No uint8_t can hold this value, so it can't be mistaken for a character set that a row expects.
constexpr int kUnchanged = -1;
// Differs from the 0 and 1 that the selecting rows expect, so a write of either shows up, and a
// command that leaves the set alone must still read 5.
constexpr std::uint8_t kMarkerCharSet = 5;

// Zero or a negative n gives an empty string.
std::string LineEnds(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\r\n";
    return s;
}

struct ExpandCase {
    std::uint8_t Code;
    std::string Argument;
    std::string Expansion;
    int CharSet;  // ActiveCharSet afterwards, or kUnchanged
};

// The rows also define which codes count as known: EveryOtherCodeExpandsToNothing skips each code
// listed here. The results depend on the fixture's values: "S0HDR" is the select sequence of set 0
// followed by the header, and "x10" is read as hexadecimal, giving 16 line ends.
const ExpandCase kExpandCases[] = {
    {kInitialize, "", "S0HDR", 0},
    {kEndDocument, "", "\r\n\r\n", kUnchanged},  // FeedLineCount 2
    {kFormFeed, "", "\x0c", kUnchanged},
    {kBell, "", "\x07", kUnchanged},
    {kOpenDrawer, "", "", kUnchanged},
    {kAfterEndDocument, "", "", kUnchanged},
    {kSelectCharSet0, "", "S0", 0},
    {kSelectCharSet1, "", "S1", 1},
    {kLineFeeds, "3", LineEnds(3), kUnchanged},
    {kLineFeeds, " 2", LineEnds(2), kUnchanged},
    {kLineFeeds, "x10", LineEnds(16), kUnchanged},
    {kLineFeeds, "255", LineEnds(255), kUnchanged},
    {kLineFeeds, "1000", LineEnds(format::kMaxLineFeedCount), kUnchanged},     // capped
    {kLineFeeds, "2147483647", LineEnds(format::kMaxLineFeedCount), kUnchanged},
    {kLineFeeds, "0", "", kUnchanged},
    {kLineFeeds, "-2", "", kUnchanged},
    {kLineFeeds, "$FFFFFFFF", "", kUnchanged},  // -1
    {kLineFeeds, "", "", kUnchanged},
    {kLineFeeds, "abc", "", kUnchanged},
    {kLineFeeds, "2 ", "", kUnchanged},
    {kHexBytes, "1B 40", "\x1b\x40", kUnchanged},
    {kHexBytes, "zz", "", kUnchanged},
    {kOpenDrawerPin, "3", "", kUnchanged},
    {kPause, "250", "", kUnchanged},
    {kNormalHeight, "", "", kUnchanged},
    {kDoubleHeight, "", "", kUnchanged},
    {kNormalWidth, "", "", kUnchanged},
    {kDoubleWidth, "", "", kUnchanged},
    {kEscape, "", "", kUnchanged},
    {kEndOfPass, "left over", "", kUnchanged},
};

class ExpandCommandTest : public ::testing::Test {
protected:
    // The two sequences and the header are distinct short texts, so an expansion shows which of
    // them were sent and in what order.
    ExpandCommandTest()
    {
        Printer.FeedLineCount = 2;
        Printer.HeaderString.Store("HDR");
        Printer.CharSets[0].SelectSequence.Store("S0");
        Printer.CharSets[1].SelectSequence.Store("S1");
        Printer.ActiveCharSet = kMarkerCharSet;
    }

    std::string Expand(std::uint8_t code, std::string_view argument)
    {
        std::string expansion = "\xff stale";  // the expansion replaces whatever was there
        Printer.ExpandCommand(code, argument, expansion);
        return expansion;
    }

    RecordingPrinter Printer;
};

TEST_F(ExpandCommandTest, Table)
{
    for (const ExpandCase& c : kExpandCases) {
        // The rows share one printer. Without this reset the set 0 chosen by the first row would
        // still be active in the next, which expects 5.
        Printer.ActiveCharSet = kMarkerCharSet;
        EXPECT_EQ(Expand(c.Code, c.Argument), c.Expansion) << "code " << int{c.Code} << " argument \"" << c.Argument << "\"";
        EXPECT_EQ(int{Printer.ActiveCharSet}, c.CharSet == kUnchanged ? kMarkerCharSet : c.CharSet)
            << "code " << int{c.Code};
    }
}

TEST_F(ExpandCommandTest, EveryOtherCodeExpandsToNothing)
{
    std::set<int> known;
    for (const ExpandCase& c : kExpandCases)
        known.insert(c.Code);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code <= 255; ++code) {
        if (known.count(code) != 0)
            continue;
        // "1B" is valid hexadecimal text, so a code handled like kHexBytes would give a byte here.
        EXPECT_EQ(Expand(static_cast<std::uint8_t>(code), "1B"), "") << "code " << code;
    }
    // Nothing in the loop resets the set, so one check covers the calls together.
    EXPECT_EQ(int{Printer.ActiveCharSet}, kMarkerCharSet);
}

TEST_F(ExpandCommandTest, InitializeWithoutSelectSequenceSendsTheHeaderOnly)
{
    Printer.CharSets[0].SelectSequence.Clear();
    // Starting from 1 shows that the set returns to 0 even when there is no sequence to send.
    Printer.ActiveCharSet = 1;
    EXPECT_EQ(Expand(kInitialize, ""), "HDR");
    EXPECT_EQ(Printer.ActiveCharSet, 0);
}

TEST_F(ExpandCommandTest, EndDocumentWithEightLineEnds)
{
    Printer.FeedLineCount = 8;
    // Two bytes for each of the 8 line ends, and none from kAfterEndDocument.
    EXPECT_EQ(Expand(kEndDocument, "").size(), 16u);
}

// '1' and '7' go through the virtual operation for '@' and '=', so a model's bytes are used.
class ModelPrinter : public RecordingPrinter {
public:
    // Replaces two codes and leaves the others to the base, whose handling of kInitialize and
    // kEndDocument must come back through this override.
    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override
    {
        if (code == kSelectCharSet0)
            expansion = "<model @>";
        else if (code == kAfterEndDocument)
            expansion = "<model =>";
        else
            RecordingPrinter::ExpandCommand(code, argument, expansion);
    }
};

TEST(ExpandCommand, InitializeAndEndDocumentUseTheModelsCodes)
{
    ModelPrinter printer;
    printer.HeaderString.Store("HDR");
    printer.FeedLineCount = 1;
    std::string expansion;
    printer.ExpandCommand(kInitialize, "", expansion);
    EXPECT_EQ(expansion, "<model @>HDR");
    // The same string is passed again, so the first expansion must be gone from the result.
    printer.ExpandCommand(kEndDocument, "", expansion);
    EXPECT_EQ(expansion, "\r\n<model =>");
}

TEST(BoundedString, StoreCutsToTheCapacity)
{
    RecordingPrinter printer;
    // Store reports the cut by returning false, yet keeps the first 127 characters; exactly 127
    // still fit and give true.
    EXPECT_FALSE(printer.HeaderString.Store(std::string(200, 'h')));
    EXPECT_EQ(printer.HeaderString.View(), std::string(127, 'h'));
    EXPECT_TRUE(printer.HeaderString.Store(std::string(127, 'k')));
    EXPECT_EQ(printer.HeaderString.Size(), 127u);

    format::tCharacterSet& set = printer.CharSets[1];
    EXPECT_FALSE(set.SelectSequence.Store(std::string(26, 's')));
    EXPECT_EQ(set.SelectSequence.Size(), 25u);
    EXPECT_FALSE(set.FromChars.Store(std::string(128, 'f')));
    EXPECT_EQ(set.FromChars.Size(), 127u);
    // The explicit length of 3 keeps the 0 byte, which must not end the stored text.
    EXPECT_TRUE(set.ToChars.Store(std::string("a\0b", 3)));
    EXPECT_EQ(set.ToChars.View(), std::string_view("a\0b", 3));
}

TEST(SimplePrinter, NewObjectStartsAtZero)
{
    RecordingPrinter printer;
    EXPECT_EQ(printer.LineSpeed, 0u);
    EXPECT_EQ(printer.WidthState, 0);
    EXPECT_EQ(printer.HeightState, 0);
    EXPECT_EQ(printer.ActiveCharSet, 0);
    EXPECT_TRUE(printer.HeaderString.Empty());
    for (const format::tCharacterSet& set : printer.CharSets) {
        EXPECT_EQ(set.UseCodePage, 0);
        EXPECT_TRUE(set.SelectSequence.Empty() && set.FromChars.Empty() && set.ToChars.Empty());
    }
    EXPECT_EQ(printer.FeedLineCount, 0);
    EXPECT_EQ(printer.CheckDSR, 0);
    EXPECT_EQ(printer.CheckCTS, 0);
    EXPECT_EQ(printer.CommandMode, 0);
    EXPECT_EQ(printer.ChunkMode, 0);
}

}  // namespace
