// What the soak expects of prints while the port refuses its next writes: a refused write ends
// its print at once, which answers false; the refusals run on into the next prints until they
// are used up, one a print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/soak/FailingPort.h"

namespace soak {
namespace {

// Two passes: "A" ESC '9' "B" (three writes through PrintEscapeSeq), then "C".
ExpectedPrint TwoPasses()
{
    return BufferBuilder(PrinterProfile{}).Text("A").FormFeed().Text("B").Split(-1).Text("C").Finish();
}

// The print's writes whose indices are given, one after the other.
std::string Captured(const ExpectedPrint& print, const std::vector<int>& kept)
{
    std::vector<std::string> writes;
    for (const auto& pass : print.Passes)
        writes.insert(writes.end(), pass.begin(), pass.end());
    std::string bytes;
    for (int index : kept)
        bytes += writes[static_cast<std::size_t>(index)];
    return bytes;
}

struct FailureCase {
    const char* Name;
    int Failures;
    std::vector<bool> Answers;           // of the same print, made again and again
    std::vector<std::vector<int>> Kept;  // the writes each of them gets through
    int Failed;                          // refused writes in all
};

const FailureCase kCases[] = {
    {"no failures", 0, {true}, {{0, 1, 2, 3}}, 0},
    {"every write fails: each print stops at its first", FailingPort::kEveryWrite, {false, false}, {{}, {}}, 2},
    {"the first write fails: nothing more of its print is sent", 1, {false, true}, {{}, {0, 1, 2, 3}}, 1},
    {"refusals left over fail the next prints, one a print", 3, {false, false, false, true},
     {{}, {}, {}, {0, 1, 2, 3}}, 3},
};

TEST(FailingPortTest, RefusesTheNextWritesInOrder)
{
    const ExpectedPrint print = TwoPasses();
    ASSERT_EQ(print.Writes(), 4);
    for (const FailureCase& c : kCases) {
        FailingPort port(c.Failures);
        int failed = 0;
        for (std::size_t i = 0; i < c.Answers.size(); ++i) {
            const PortOutcome outcome = port.Print(print);
            EXPECT_EQ(outcome.Answer, c.Answers[i]) << c.Name << ", print " << i;
            EXPECT_EQ(outcome.Captured, Captured(print, c.Kept[i])) << c.Name << ", print " << i;
            failed += outcome.FailedWrites;
        }
        EXPECT_EQ(failed, c.Failed) << c.Name;
    }
}

TEST(FailingPortTest, ADrawerPulseIsOneWrite)
{
    FailingPort port(1);
    EXPECT_EQ(port.Write(DrawerPulse()).Captured, "");
    EXPECT_EQ(port.Write(DrawerPulse()).Captured, DrawerPulse());
}

}  // namespace
}  // namespace soak
