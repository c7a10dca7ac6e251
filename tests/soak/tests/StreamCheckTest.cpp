// The check of captured bytes must catch every way a buffer can go wrong on its way to the
// port: each row spoils a correct stream of two parties' buffers in one way and names the
// problem the check must report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/soak/NumberedPrint.h"
#include "tests/soak/StreamCheck.h"

namespace soak {
namespace {

struct Stream {
    ExpectedStream Expected;
    std::vector<std::string> Buffers;  // what the port should get, in one order that keeps each party's
};

// Parties H00 and T01 print three buffers each on printer 2, taking turns; drawer pulses may
// stand between buffers.
Stream TwoParties()
{
    Stream stream;
    Random random(7);
    const PrinterProfile profile{0, 1, true};
    for (int number = 0; number < 3; ++number)
        for (const BufferId& id : {BufferId{'H', 0, 2, number}, BufferId{'T', 1, 2, number}}) {
            const std::string bytes = MakeNumberedPrint(id, profile, random, PrintMix{true, true, false}).Bytes();
            stream.Expected.Add(id, bytes);
            stream.Buffers.push_back(bytes);
        }
    stream.Expected.AddFiller(DrawerPulse());
    return stream;
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string all;
    for (const std::string& part : parts)
        all += part;
    return all;
}

struct SpoilCase {
    const char* Name;
    std::function<std::string(std::vector<std::string>)> Spoil;  // the buffers in port order, spoiled
    const char* Problem;                                         // part of the first problem; "" none
    std::size_t Buffers;                                         // whole buffers found
};

const SpoilCase kCases[] = {
    {"whole and in order", [](std::vector<std::string> b) { return Join(b); }, "", 6},
    {"drawer pulses between buffers",
     [](std::vector<std::string> b) {
         return DrawerPulse() + b[0] + DrawerPulse() + DrawerPulse() + Join({b[1], b[2], b[3], b[4], b[5]});
     },
     "", 6},
    {"a buffer lost",
     [](std::vector<std::string> b) {
         return Join({b[0], b[1], b[3], b[4], b[5]});
     },
     "where buffer 1 of H00-2 was due", 5},
    {"the last buffer lost",
     [](std::vector<std::string> b) {
         return Join({b[0], b[1], b[2], b[3], b[4]});
     },
     "T01-2: 1 of 3 buffers lost", 5},
    {"a buffer twice",
     [](std::vector<std::string> b) {
         return Join({b[0], b[1], b[2], b[2], b[3], b[4], b[5]});
     },
     "arrived a second time", 7},
    {"a party's order broken",
     [](std::vector<std::string> b) {
         return Join({b[2], b[1], b[0], b[3], b[4], b[5]});
     },
     "[H00-2-000001] arrived where buffer 0 of H00-2 was due", 6},
    {"another party's buffer inside a buffer",
     [](std::vector<std::string> b) {
         const std::size_t cut = b[0].size() - 2;  // before its last line end
         return b[0].substr(0, cut) + b[1] + b[0].substr(cut) + Join({b[2], b[3], b[4], b[5]});
     },
     "[H00-2-000000] is not whole", 5},
    {"a buffer split by a drawer pulse",
     [](std::vector<std::string> b) {
         const std::size_t cut = b[0].size() - 2;
         return b[0].substr(0, cut) + DrawerPulse() + b[0].substr(cut) + Join({b[1], b[2], b[3], b[4], b[5]});
     },
     "[H00-2-000000] is not whole", 5},
    {"a byte changed",
     [](std::vector<std::string> b) {
         b[3].back() ^= 0x40;
         return Join(b);
     },
     "[T01-2-000001] is not whole: its byte", 5},
    {"the capture ends inside a buffer",
     [](std::vector<std::string> b) { return Join(b).substr(0, Join(b).size() - 2); }, "the capture ends after", 5},
    {"stray bytes between buffers",
     [](std::vector<std::string> b) {
         return b[0] + "xyz" + Join({b[1], b[2], b[3], b[4], b[5]});
     },
     "3 bytes of no buffer before the buffer at byte", 6},
    {"bytes of no buffer at all", [](std::vector<std::string> b) { return Join(b) + "garbage"; },
     "bytes of no buffer: 67 61", 6},
    {"a buffer of another printer",
     [](std::vector<std::string> b) {
         Random random(1);
         return Join(b) + MakeNumberedPrint(BufferId{'H', 0, 3, 0}, PrinterProfile{}, random, PrintMix{}).Bytes();
     },
     "[H00-3-000000] was never printed on this printer", 6},
};

TEST(StreamCheckTest, FindsEveryWayABufferGoesWrong)
{
    const Stream stream = TwoParties();
    for (const SpoilCase& c : kCases) {
        const std::string bytes = c.Spoil(stream.Buffers);
        const StreamFindings found = CheckStream(bytes, stream.Expected);
        EXPECT_EQ(found.Buffers, c.Buffers) << c.Name;
        if (*c.Problem == '\0') {
            EXPECT_TRUE(found.Problems.empty()) << c.Name << ": " << ::testing::PrintToString(found.Problems);
        } else {
            ASSERT_FALSE(found.Problems.empty()) << c.Name;
            EXPECT_NE(found.Problems.front().find(c.Problem), std::string::npos)
                << c.Name << ": " << found.Problems.front();
        }
    }
}

TEST(StreamCheckTest, ReportsABrokenBufferOnce)
{
    // Neither lost nor out of order afterwards: the party's next buffers are in order.
    Stream stream = TwoParties();
    stream.Buffers[0].back() ^= 0x40;
    const std::string bytes = Join(stream.Buffers);
    const StreamFindings found = CheckStream(bytes, stream.Expected);
    EXPECT_EQ(found.Problems.size(), 1u) << ::testing::PrintToString(found.Problems);
    EXPECT_EQ(found.Buffers, 5u);
}

TEST(StreamCheckTest, CountsTheFillers)
{
    const Stream stream = TwoParties();
    const std::string bytes = DrawerPulse() + Join(stream.Buffers) + DrawerPulse();
    EXPECT_EQ(CheckStream(bytes, stream.Expected).Fillers, 2u);
}

}  // namespace
}  // namespace soak
