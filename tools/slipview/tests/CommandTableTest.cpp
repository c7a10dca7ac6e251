// Every command of the table with its arguments, then a marker text: the arguments are never
// text, the marker is decoded and drawn whole and nothing else is, whole and in pieces.  And
// the bounds: what a stream without line ends or with a huge command holds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/SlipDecoder.h"
#include "tools/slipview/SlipLayout.h"
#include "tools/slipview/SlipSession.h"
#include "tools/slipview/Transcript.h"
#include "tools/slipview/tests/Receipts.h"

using namespace slipview;
using namespace slipview::testslips;

namespace {

const std::string kMarker = "MARKER";

// Argument bytes that would show if they were read as text or as control bytes: letters,
// FF, HT, LF, CR, BEL.
const std::string kTricky = "A\x0C\x09\x0A\x0D\x07Z";

std::string Tricky(std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += kTricky[i % kTricky.size()];
    return out;
}

// The forms of c's bytes that its grammar allows, with tricky arguments.
std::vector<std::string> Samples(const EscPosCommand& c)
{
    const std::string lead = c.Prefix == 0 ? Byte(c.Code) : Byte(c.Prefix) + Byte(c.Code);
    switch (c.Form) {
    case Grammar::Fixed: {
        if (c.Does == Action::PrintMode || c.Does == Action::CharacterSize)
            return {lead + Byte(0x11)};  // another size draws the marker all the same
        return {lead + Tricky(c.Arguments)};
    }
    case Grammar::TabStops: {
        std::string most;
        for (unsigned n = 1; n <= 32; ++n)
            most += Byte(n * 7);
        return {lead + "AZ" + Byte(0), lead + Byte(0), lead + most + Byte(0)};
    }
    case Grammar::Barcode:
        return {lead + Byte(4) + "AB-12" + Byte(0), lead + Byte(73) + Byte(7) + "{B\x0C\x09" "A\x0A\x0D",
                lead + Byte(67) + Byte(12) + "400638133393", lead + Byte(30)};
    case Grammar::Length16:
        return {lead + "k" + Le16(5) + Byte(49) + Byte(80) + Byte(48) + "\x0C\x0A", lead + "A" + Le16(0),
                lead + "L" + Le16(2) + Byte(48) + Byte(50)};
    case Grammar::Length32: return {lead + "L" + Le16(6) + Le16(0) + Byte(48) + Byte(1) + Tricky(4)};
    case Grammar::RasterImage: return {lead + "0" + Byte(0) + Le16(2) + Le16(3) + Tricky(6)};
    case Grammar::ColumnImage:
        return {lead + Byte(33) + Le16(2) + Tricky(6), lead + Byte(0) + Le16(3) + Tricky(3)};
    case Grammar::DefineImage: return {lead + Byte(1) + Byte(2) + Tricky(16)};
    case Grammar::UserCharacters:
        return {lead + Byte(3) + "A" + "B" + Byte(2) + Tricky(6) + Byte(1) + Tricky(3), lead + Byte(3) + "B" + "A"};
    case Grammar::NvImages:
        return {lead + Byte(2) + Le16(1) + Le16(1) + Tricky(8) + Le16(1) + Le16(2) + Tricky(16), lead + Byte(0)};
    case Grammar::RealTime:
        return {lead + Byte(1) + Byte(0) + Byte(9), lead + Byte(2) + Byte(1) + Byte(8),
                lead + Byte(3) + Tricky(5), lead + Byte(7) + Byte(1), lead + Byte(8) + Tricky(7)};
    case Grammar::StatusRequest: return {lead + Byte(1), lead + Byte(4), lead + Byte(7) + Byte(2), lead + Byte(8) + Byte(3)};
    case Grammar::Cut: return {lead + Byte(0), lead + Byte(49), lead + Byte(66) + Byte(0x0C), lead + Byte(104) + "A"};
    case Grammar::EndOfForm: return {lead + Byte(0) + Byte(0x0C) + Esc('q')};
    }
    return {};
}

struct Decoded {
    std::string Text;        // the text of every Text event
    std::string Unexpected;  // events that should not be there
};

Decoded DecodeAll(const std::string& bytes)
{
    Decoded d;
    DecodeSlip(bytes, [&d](const SlipEvent& e) {
        if (e.Kind == EventKind::Text)
            d.Text += e.Bytes;
        if (e.Kind == EventKind::Unknown || e.Kind == EventKind::Truncated)
            d.Unexpected += DescribeEvent(e) + "; ";
    });
    return d;
}

// Keeps the characters drawn.
class TextCanvas : public SlipCanvas {
public:
    std::string Drawn;
    void Character(const PlacedCharacter& c, int, int) override { Drawn += c.Utf8; }
    void Mark(MarkKind, int, const std::string&) override {}
    void PageBreak(int) override {}
};

TEST(CommandTable, ArgumentsAreNeverTextAndNoTextIsLost)
{
    std::size_t count = 0;
    const EscPosCommand* table = CommandTable(count);
    std::string everything;
    for (std::size_t i = 0; i < count; ++i) {
        const EscPosCommand& c = table[i];
        for (const std::string& sample : Samples(c)) {
            const std::string bytes = sample + kMarker;
            SCOPED_TRACE(std::string(c.Name) + ": " + ::testing::PrintToString(bytes));
            const Decoded d = DecodeAll(bytes);
            EXPECT_EQ(d.Text, kMarker);
            EXPECT_EQ(d.Unexpected, "");
            TextCanvas canvas;
            bool cut = false;
            LayOutSlip(bytes, ReceiptPaper(80), canvas, 1 << 20, cut);
            EXPECT_EQ(canvas.Drawn, kMarker) << "drawn";
            everything += bytes;
        }
    }
    // All of them in one stream, fed a byte at a time: the same events as the whole stream.
    std::ostringstream whole, pieces;
    WriteTranscript(everything, whole);
    SlipStream stream;
    const EventSink sink = [&pieces](const SlipEvent& e) { WriteTranscriptLine(e, pieces); };
    for (const char b : everything)
        stream.Feed(std::string_view(&b, 1), sink);
    stream.Finish(sink);
    EXPECT_EQ(pieces.str(), whole.str());
}

// The commands the common client libraries send, each of them in the table.
TEST(CommandTable, HoldsTheCommandsClientsSend)
{
    const std::string needed[] = {
        Esc('!'), Esc('3'), Esc('2'), Esc('$'), Esc('\\'), Esc('p'), Esc('@'), Esc('D'), Esc('E'), Esc('G'),
        Esc('-'), Esc('a'), Esc('M'), Esc('t'), Esc('d'), Esc('J'), Esc('i'), Esc('m'), Esc('*'), Esc('('),
        Esc('%'), Esc('&'), Esc('r'), Esc('{'), Esc('V'), Esc(' '), Esc('R'), Esc('='), Esc('c'),
        Gs('!'), Gs('V'), Gs('k'), Gs('('), Gs('8'), Gs('v'), Gs('*'), Gs('/'), Gs('B'), Gs('L'), Gs('W'),
        Gs('h'), Gs('w'), Gs('H'), Gs('f'), Gs('P'), Gs('I'), Gs('a'), Gs('r'),
        Fs('.'), Fs('&'), Fs('C'), Fs('p'), Fs('q'), Fs('('), Fs('!'), Fs('-'),
        Dle(0x04), Dle(0x05), Dle(0x14), Byte(0x09),
    };
    for (const std::string& n : needed) {
        const bool single = n.size() == 1;
        EXPECT_NE(FindCommand(single ? 0 : static_cast<std::uint8_t>(n[0]), static_cast<std::uint8_t>(n.back())),
                  nullptr)
            << ::testing::PrintToString(n);
    }
}

TEST(CommandTable, EachCodeHasOneEntry)
{
    std::size_t count = 0;
    const EscPosCommand* table = CommandTable(count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(FindCommand(table[i].Prefix, table[i].Code), &table[i]) << table[i].Name;
}

// The rule for codes outside the table: prefix and code are one unknown event, what follows is
// read afresh.
TEST(CommandTable, AnUnknownCodeIsTwoBytesAndTheRestIsReadAfresh)
{
    EXPECT_EQ(DecodeAll(Esc('Z') + "AB").Text, "AB");
    EXPECT_EQ(DecodeAll(Gs('Y') + "AB").Text, "AB");
    EXPECT_EQ(DecodeAll(Fs('Z') + "AB").Text, "AB");
    EXPECT_EQ(DecodeAll(Gs('V', Byte(9)) + "AB").Text, "AB") << "GS V with an m it does not know, HT, text";
}

// A run of text without a line end is held up to kMaxRunBytes, a command far longer than
// kMaxHeldCommandBytes up to a piece of its data.
TEST(SlipStreamBounds, HoldsBoundedBytesWhateverComes)
{
    SlipStream stream;
    std::size_t text = 0, most = 0, events = 0;
    const EventSink sink = [&](const SlipEvent& e) {
        ++events;
        if (e.Kind == EventKind::Text)
            text += e.Bytes.size();
    };
    const std::string piece(1000, 'x');
    for (int i = 0; i < 10000; ++i) {
        stream.Feed(piece, sink);
        most = std::max(most, stream.Held());
    }
    EXPECT_LE(most, kMaxRunBytes);
    stream.Finish(sink);
    EXPECT_EQ(text, 10000u * piece.size());

    // GS v 0 of 65535 x 65535 bytes: the head, then pieces of its data as they come.
    SlipStream image;
    std::uint64_t data = 0;
    most = 0;
    const EventSink count = [&](const SlipEvent& e) {
        if (e.Kind == EventKind::CommandData)
            data += e.Bytes.size();
        EXPECT_NE(e.Kind, EventKind::Text);
    };
    image.Feed(Gs('v', "0" + Byte(0) + Le16(65535) + Le16(65535)), count);
    const std::string zeros(100000, '\0');
    for (int i = 0; i < 100; ++i) {
        image.Feed(zeros, count);
        most = std::max(most, image.Held());
    }
    EXPECT_LE(most, kDataPieceBytes);
    EXPECT_GE(data, 100u * zeros.size() - kDataPieceBytes);
}

// A session keeps at most kMaxSlipBytes of a slip that never ends.
TEST(SlipSessionBounds, ASlipWithoutAnEndIsKeptUpToItsBound)
{
    std::ostream none(nullptr);
    std::vector<std::size_t> sizes;
    SlipSession session(none, [&sizes](std::string_view slip) { sizes.push_back(slip.size()); });
    const std::string line = std::string(99, 'x') + "\n";
    std::string chunk;
    for (int i = 0; i < 640; ++i)
        chunk += line;
    for (std::size_t sent = 0; sent < kMaxSlipBytes + (4u << 20); sent += chunk.size())
        session.Feed(chunk);
    EXPECT_GT(session.Dropped(), 0u);
    session.End();
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_LE(sizes[0], kMaxSlipBytes);
}

}  // namespace
