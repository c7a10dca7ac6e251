// The decoder fed in pieces: the same transcript as the whole stream at every cut, and each
// event handed over as soon as what follows cannot change it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/slipview/SlipDecoder.h"
#include "tools/slipview/Transcript.h"
#include "tools/slipview/tests/GoldenSlips.h"
#include "tools/slipview/tests/Slips.h"

using namespace slipview;
using namespace slipview::testslips;

namespace {

std::string Whole(const std::string& bytes)
{
    std::ostringstream out;
    WriteTranscript(bytes, out);
    return out.str();
}

// The transcript of the stream fed in the pieces that the cuts (offsets, ascending) make.
std::string InPieces(const std::string& bytes, const std::vector<std::size_t>& cuts)
{
    std::ostringstream out;
    const EventSink sink = [&out](const SlipEvent& e) { WriteTranscriptLine(e, out); };
    SlipStream stream;
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        stream.Feed(std::string_view(bytes).substr(at, cut - at), sink);
        at = cut;
    }
    stream.Feed(std::string_view(bytes).substr(at), sink);
    stream.Finish(sink);
    return out.str();
}

// Streams whose events depend on what follows: cut-off commands, unknown runs, an end-of-form
// lead with and without its tail, text at the very end.
std::vector<std::string> Streams()
{
    std::vector<std::string> streams;
    for (const GoldenSlip& slip : GoldenSlips())
        streams.push_back(slip.Bytes);
    streams.push_back(Esc('F', Byte(0)) + "after the lead");
    streams.push_back(Esc('F', Byte(1)) + Byte(0x0C) + "x");
    streams.push_back(Esc('F', Byte(0)) + Byte(0x0C) + Esc('q') + Esc('F'));
    streams.push_back(Byte(0x01) + Byte(0x02) + "text" + Byte(0x01));
    streams.push_back(Esc('p', Byte(0)) + "\x1D" "V" + Byte(66) + Byte(3) + "\x1D" "V" + Byte(9) + "\x10");
    streams.push_back("text at the very end");
    streams.push_back(Esc('!'));
    return streams;
}

TEST(SlipStream, GivesTheWholeStreamsTranscriptWhereverItIsCut)
{
    for (const std::string& bytes : Streams()) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const std::string expected = Whole(bytes);
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < bytes.size(); ++i)
            everyByte.push_back(i);
        EXPECT_EQ(InPieces(bytes, everyByte), expected) << "a byte at a time";
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
            EXPECT_EQ(InPieces(bytes, {cut}), expected) << "cut at " << cut;
    }
}

TEST(SlipStream, HandsOverEachEventOnceItIsDecided)
{
    struct Row {
        std::string Piece;
        std::vector<const char*> Lines;  // the ends of the transcript lines it completes
    };
    const std::vector<Row> rows = {
        {Esc('!'), {}},                                 // a command cut off waits
        {Byte(0x01), {"mode bit 0 on"}},
        {"AB", {}},                                     // text may go on
        {"\r", {"text \"AB\" (mode 0x01)", "CR carriage return"}},
        {Esc('F', Byte(0)), {}},                        // the lead alone decides nothing
        {Byte(0x0C) + Esc('q'), {"end of form (option 0)"}},
        {Esc('F', Byte(0)) + "x", {"command: end-of-form lead without FF ESC q"}},
    };
    std::vector<std::string> lines;
    const EventSink sink = [&lines](const SlipEvent& e) { lines.push_back(DescribeEvent(e)); };
    SlipStream stream;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.Piece));
        lines.clear();
        stream.Feed(row.Piece, sink);
        ASSERT_EQ(lines.size(), row.Lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string end = row.Lines[i];
            EXPECT_EQ(lines[i].substr(lines[i].size() - std::min(lines[i].size(), end.size())), end);
        }
    }
    lines.clear();
    stream.Finish(sink);
    EXPECT_EQ(lines, std::vector<std::string>{"text \"x\" (mode 0x01)"}) << "the end of the stream decides the rest";
    EXPECT_EQ(stream.Mode(), 0x01);
}

}  // namespace
