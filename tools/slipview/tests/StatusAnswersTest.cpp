// The virtual printer's answers to status requests, byte for byte, in each state it reports.
#include <gtest/gtest.h>

#include <string>

#include "tools/slipview/StatusAnswers.h"

using namespace slipview;

namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

std::string Text(const std::string& text)
{
    return "_" + text + std::string(1, '\0');
}

constexpr PrinterState kReady = PrinterState::Ready;
constexpr PrinterState kPaperOut = PrinterState::PaperOut;
constexpr PrinterState kNearEnd = PrinterState::PaperNearEnd;
constexpr PrinterState kCoverOpen = PrinterState::CoverOpen;
constexpr PrinterState kOffline = PrinterState::Offline;
constexpr PrinterState kDrawerOpen = PrinterState::DrawerOpen;

// from: the bit tables of DLE EOT n, GS r n, GS I n and GS a n in the public ESC/POS command
// references (https://download4.epson.biz/sec_pubs/pos/reference_en/escpos/).
TEST(StatusAnswers, EachRequestInEachState)
{
    struct Row {
        std::string Request;
        PrinterState State;
        bool Stalled;
        std::string Reply;
    };
    const Row rows[] = {
        // DLE EOT 1, printer status: 0x12 fixed, bit 2 drawer pin 3 high, bit 3 offline.
        {Bytes({0x10, 0x04, 1}), kReady, false, Bytes({0x12})},
        {Bytes({0x10, 0x04, 1}), kDrawerOpen, false, Bytes({0x16})},
        {Bytes({0x10, 0x04, 1}), kOffline, false, Bytes({0x1A})},
        {Bytes({0x10, 0x04, 1}), kPaperOut, false, Bytes({0x1A})},
        {Bytes({0x10, 0x04, 1}), kCoverOpen, false, Bytes({0x1A})},
        {Bytes({0x10, 0x04, 1}), kNearEnd, false, Bytes({0x12})},
        {Bytes({0x10, 0x04, 1}), kReady, true, Bytes({0x1A})},   // jammed: offline
        {Bytes({0x10, 0x04, 1}), kDrawerOpen, true, Bytes({0x1E})},
        // DLE EOT 2, offline cause: bit 2 cover open, bit 5 stopped by the paper end.
        {Bytes({0x10, 0x04, 2}), kReady, false, Bytes({0x12})},
        {Bytes({0x10, 0x04, 2}), kCoverOpen, false, Bytes({0x16})},
        {Bytes({0x10, 0x04, 2}), kPaperOut, false, Bytes({0x32})},
        {Bytes({0x10, 0x04, 2}), kOffline, false, Bytes({0x12})},
        // DLE EOT 3, error cause: none in any state.
        {Bytes({0x10, 0x04, 3}), kReady, false, Bytes({0x12})},
        {Bytes({0x10, 0x04, 3}), kCoverOpen, true, Bytes({0x12})},
        // DLE EOT 4, roll paper sensor: bits 2-3 near end, bits 5-6 paper end.
        {Bytes({0x10, 0x04, 4}), kReady, false, Bytes({0x12})},
        {Bytes({0x10, 0x04, 4}), kNearEnd, false, Bytes({0x1E})},
        {Bytes({0x10, 0x04, 4}), kPaperOut, false, Bytes({0x7E})},
        // DLE EOT of no status, and ink and peeler status a receipt printer has not: nothing.
        {Bytes({0x10, 0x04, 0}), kReady, false, ""},
        {Bytes({0x10, 0x04, 5}), kReady, false, ""},
        {Bytes({0x10, 0x04, 7, 1}), kReady, false, ""},
        {Bytes({0x10, 0x04, 8, 3}), kReady, false, ""},
        // DLE ENQ: recovers, answers nothing.
        {Bytes({0x10, 0x05, 1}), kOffline, false, ""},
        {Bytes({0x10, 0x05, 2}), kReady, false, ""},
        // GS r 1|49 paper sensor (bits 0-1 near end, 2-3 end), GS r 2|50 drawer (bit 0).
        {Bytes({0x1D, 'r', 1}), kReady, false, Bytes({0x00})},
        {Bytes({0x1D, 'r', 49}), kNearEnd, false, Bytes({0x03})},
        {Bytes({0x1D, 'r', 1}), kPaperOut, false, Bytes({0x0F})},
        {Bytes({0x1D, 'r', 2}), kReady, false, Bytes({0x00})},
        {Bytes({0x1D, 'r', 50}), kDrawerOpen, false, Bytes({0x01})},
        {Bytes({0x1D, 'r', 3}), kReady, false, ""},
        // GS I: one-byte IDs, texts between 0x5F and NUL.
        {Bytes({0x1D, 'I', 1}), kReady, false, Bytes({0x40})},
        {Bytes({0x1D, 'I', 50}), kReady, false, Bytes({0x02})},
        {Bytes({0x1D, 'I', 3}), kOffline, false, Bytes({0x01})},
        {Bytes({0x1D, 'I', 65}), kReady, false, Text("1.0")},
        {Bytes({0x1D, 'I', 66}), kReady, false, Text("slipview")},
        {Bytes({0x1D, 'I', 67}), kPaperOut, true, Text("slipview virtual printer")},
        {Bytes({0x1D, 'I', 68}), kReady, false, Text("000001")},
        {Bytes({0x1D, 'I', 69}), kReady, false, ""},
        // GS a n (n not 0): the automatic status at once, 4 bytes.
        {Bytes({0x1D, 'a', 0xFF}), kReady, false, Bytes({0x10, 0, 0, 0})},
        {Bytes({0x1D, 'a', 0x02}), kCoverOpen, false, Bytes({0x38, 0, 0, 0})},
        {Bytes({0x1D, 'a', 0x08}), kPaperOut, false, Bytes({0x18, 0, 0x0F, 0})},
        {Bytes({0x1D, 'a', 0x01}), kDrawerOpen, true, Bytes({0x1C, 0, 0, 0})},
        {Bytes({0x1D, 'a', 0x00}), kPaperOut, false, ""},
        // Cut off, or no request at all.
        {Bytes({0x10, 0x04}), kReady, false, ""},
        {Bytes({0x1B, '@', 0}), kReady, false, ""},
    };
    for (const Row& row : rows) {
        StatusResponder responder;
        const StatusAnswer answer = responder.Answer(row.Request, PrinterCondition{row.State, row.Stalled});
        EXPECT_EQ(answer.Reply, row.Reply) << "request " << ::testing::PrintToString(row.Request) << " in state "
                                           << PrinterStateName(row.State) << (row.Stalled ? ", jammed" : "");
        EXPECT_FALSE(answer.Words.empty());
    }
}

TEST(StatusAnswers, TheAutomaticStatusIsSentOnEachChangeOfAWatchedItemWhileOn)
{
    StatusResponder responder;
    const PrinterCondition ready{kReady, false};
    const PrinterCondition paperOut{kPaperOut, false};
    const PrinterCondition drawerOpen{kDrawerOpen, false};
    EXPECT_EQ(responder.Automatic(paperOut).Reply, "") << "off until GS a";
    // Online/offline and the paper sensor watched; the drawer not.
    EXPECT_EQ(responder.Answer(Bytes({0x1D, 'a', 0x0A}), ready).Reply, Bytes({0x10, 0, 0, 0}));
    EXPECT_EQ(responder.Automatic(ready).Reply, "") << "no change";
    EXPECT_EQ(responder.Automatic(paperOut).Reply, Bytes({0x18, 0, 0x0F, 0}));
    EXPECT_EQ(responder.Automatic(paperOut).Reply, "") << "sent once per change";
    EXPECT_EQ(responder.Automatic(PrinterCondition{kPaperOut, true}).Reply, "") << "offline already";
    EXPECT_EQ(responder.Automatic(ready).Reply, Bytes({0x10, 0, 0, 0}));
    EXPECT_EQ(responder.Automatic(drawerOpen).Reply, "") << "the drawer is not watched";
    EXPECT_EQ(responder.Automatic(PrinterCondition{kDrawerOpen, true}).Reply, Bytes({0x1C, 0, 0, 0}))
        << "a jam is a change to offline, with the drawer as it is";
    EXPECT_EQ(responder.Answer(Bytes({0x1D, 'a', 0}), ready).Reply, "");
    EXPECT_FALSE(responder.AutomaticOn());
    EXPECT_EQ(responder.Automatic(paperOut).Reply, "") << "switched off";
}

TEST(StatusAnswers, StateNamesAndTranscriptLines)
{
    PrinterState state = kReady;
    for (const PrinterState s : {kReady, kPaperOut, kNearEnd, kCoverOpen, kOffline, kDrawerOpen}) {
        ASSERT_TRUE(ParsePrinterState(PrinterStateName(s), state));
        EXPECT_EQ(state, s);
    }
    EXPECT_FALSE(ParsePrinterState("Ready", state));
    EXPECT_FALSE(ParsePrinterState("", state));
    EXPECT_EQ(AnswerLine(0x1A, StatusAnswer{Bytes({0x12}), "printer status: online"}),
              "00001A  answer [12] printer status: online\n");
    EXPECT_EQ(AnswerLine(3, StatusAnswer{"", "no answer: why"}), "000003  no answer: why\n");
}

}  // namespace
