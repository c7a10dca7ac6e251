// One connection of the virtual printer: its transcript as the bytes come, one slip at each end
// of form and one for what follows the last.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/slipview/SlipSession.h"
#include "tools/slipview/Transcript.h"
#include "tools/slipview/tests/Receipts.h"
#include "tools/slipview/tests/Slips.h"

using namespace slipview;
using namespace slipview::testslips;

namespace {

// Feeds a SlipSession the bytes of a connection and compares what it writes and hands over. The
// session writes transcript lines as events are decided and calls back with a slip at each end of
// form, at each cut, and at End for what is left. When modes are in force at the start of a later
// slip, the commands that restore them are put before its bytes. End has to be called to get the
// last slip, and Feed does nothing after it.
struct Printed {
    std::ostringstream Transcript;
    std::vector<std::string> Slips;
    // Declared last, because it is built on Transcript and its callback fills Slips. The callback
    // holds this, so a Printed must stay where it was made.
    SlipSession Session{Transcript, [this](std::string_view slip) { Slips.emplace_back(slip); }};
};

TEST(SlipSession, EachEndOfFormEndsASlipAndTheEndOfTheConnectionTheLastOne)
{
    struct Row {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Slips;
    };
    // No empty slip follows an end of form, and an empty connection gives none. The print mode is
    // received once, yet the second slip starts with it too, so that it can be drawn alone.
    const Row rows[] = {
        {"the sample slip: one slip, nothing after its end of form", SampleSlip(), {SampleSlip()}},
        {"two slips and a third without its end of form",
         "one" + EndOfForm(0) + "two" + kCrLf + EndOfForm(1) + "three",
         {"one" + EndOfForm(0), "two" + kCrLf + EndOfForm(1), "three"}},
        {"the print mode carries over into the next slip's picture",
         PrintMode(0x31) + "big" + EndOfForm(0) + "still big",
         {PrintMode(0x31) + "big" + EndOfForm(0), PrintMode(0x31) + "still big"}},
        {"nothing", "", {}},
        {"a command cut off by the end of the connection", "x" + Esc('!'), {"x" + Esc('!')}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Printed printed;
        // One byte at a time, so that every command of more than one byte arrives in pieces.
        for (const char byte : row.Bytes)
            printed.Session.Feed(std::string(1, byte));
        printed.Session.End();
        EXPECT_EQ(printed.Slips, row.Slips);
        EXPECT_EQ(printed.Session.Slips(), row.Slips.size());
        // Counts the bytes fed, not those handed over: the restored print mode adds 3 bytes to a
        // slip and none here.
        EXPECT_EQ(printed.Session.Received(), row.Bytes.size());
        std::ostringstream whole;
        // Made from the received bytes alone, so a restored command that got into the session's
        // transcript would show as a difference.
        WriteTranscript(row.Bytes, whole);
        EXPECT_EQ(printed.Transcript.str(), whole.str()) << "the transcript of the bytes as a file";
    }
}

TEST(SlipSession, TheTranscriptOfDecidedEventsIsThereBeforeTheConnectionEnds)
{
    Printed printed;
    printed.Session.Feed(PrintMode(0x01) + "AB\n" + EndOfForm(0) + "C");
    const std::string before = printed.Transcript.str();
    EXPECT_NE(before.find("end of form (option 0)"), std::string::npos) << before;
    EXPECT_EQ(before.find("text \"C\""), std::string::npos) << "text that may go on waits";
    EXPECT_EQ(printed.Slips.size(), 1u) << "the slip is drawn at its end of form";
    printed.Session.End();
    // Neither this text nor the second End may add a slip: the count stays at 2, the one at the
    // end of form and "C" from the first End.
    printed.Session.Feed("after the end");
    printed.Session.End();
    EXPECT_EQ(printed.Slips.size(), 2u);
    EXPECT_EQ(printed.Transcript.str().find("after the end"), std::string::npos) << "nothing is taken after End";
}

// Receipts on one persistent connection: each cut ends its slip as soon as it comes, and the
// next slip's picture starts in the modes in force.
TEST(SlipSession, EachCutEndsASlipAsSoonAsItComes)
{
    struct Row {
        const char* Name;
        std::string Cut;
    };
    // GS V 66 takes one more byte than GS V 0, so its slip may end only after n.
    const Row cuts[] = {
        {"GS V 0", Gs('V', Byte(0))},
        {"GS V 66 n", Gs('V', Byte(66) + Byte(3))},
        {"ESC i", Esc('i')},
        {"ESC m", Esc('m')},
    };
    for (const Row& row : cuts) {
        SCOPED_TRACE(row.Name);
        Printed printed;
        printed.Session.Feed("first" + kNewLine + row.Cut);
        ASSERT_EQ(printed.Slips.size(), 1u) << "handed over at the cut, before anything follows";
        EXPECT_EQ(printed.Slips[0], "first" + kNewLine + row.Cut);
        // Here the cut lies in the middle of a piece, and "third", which has no cut, comes out
        // only at End.
        printed.Session.Feed("second" + kNewLine + row.Cut + "third");
        printed.Session.End();
        EXPECT_EQ(printed.Slips, (std::vector<std::string>{"first" + kNewLine + row.Cut, "second" + kNewLine + row.Cut, "third"}));
    }
}

TEST(SlipSession, TheNextSlipStartsInTheModesInForce)
{
    Printed printed;
    const std::string modes = Esc('a', Byte(1)) + Gs('!', Byte(0x11)) + Esc('E', Byte(1)) + Esc('t', Byte(16)) +
                              Esc('3', Byte(40)) + Gs('B', Byte(1));
    printed.Session.Feed(modes + "one" + kNewLine + Esc('i') + "two" + kNewLine + Esc('@') + Esc('i') + "three");
    printed.Session.End();
    ASSERT_EQ(printed.Slips.size(), 3u);
    // The restoring commands come in the session's own order, not in the order received: ESC E is
    // third in modes and first here. A change of that order has to be made here too.
    const std::string restored = Esc('E', Byte(1)) + Gs('!', Byte(0x11)) + Gs('B', Byte(1)) + Esc('a', Byte(1)) +
                                 Esc('3', Byte(40)) + Esc('t', Byte(16));
    // The ESC @ belongs to this slip and acts only from its place on, so the modes are still
    // restored at the start.
    EXPECT_EQ(printed.Slips[1], restored + "two" + kNewLine + Esc('@') + Esc('i'));
    EXPECT_EQ(printed.Slips[2], "three") << "after ESC @ nothing to restore";
}

}  // namespace
