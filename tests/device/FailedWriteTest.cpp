// A failed write ends a print of sp298.dll at once, under Wine on the capture ports: the port's
// call log shows no write after the failed one, on both output paths, wherever in a two-pass
// buffer the failure comes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/device/DeviceDllFixture.h"

using namespace device_dll_test;
namespace control = capture::control;

namespace {

// Two passes: "AB" ESC '9' "CD", a 50 ms pause, then ESC '9' "EF".  Through PrintEscapeSeq
// that is five writes, three in the first pass; through Print alone one write per pass.
const std::string kTwoPasses = "AB\x1b" "9CD\x1bW50\x1b" "9EF";

// The port's writes, in order: its Print and PrintEscapeSeq log lines.
std::vector<std::string> Writes(const std::vector<std::string>& log)
{
    std::vector<std::string> writes;
    for (const std::string& line : log)
        if (line.rfind("Print(", 0) == 0 || line.rfind("PrintEscapeSeq(", 0) == 0)
            writes.push_back(line);
    return writes;
}

struct Sp298FailedWriteFixture : DeviceDllFixture {
    void SetUp() override { Start("sp298.dll"); }
};

TEST_F(Sp298FailedWriteFixture, AFailedWriteIsThePrintsLastOutputWhereverItComes)
{
    struct Row {
        const char* Name;
        bool Escape;              // device 0, capture.dll; else device 1, capturenoesc.dll
        std::int32_t WritesFirst;  // writes that go through before the failures
        std::int32_t Failures;     // the writes that fail after them, -1 every one
        std::size_t Writes;        // the writes the port receives
    };
    const Row rows[] = {
        {"escape path, all sent", true, 0, 0, 5},
        {"escape path, write 1 fails", true, 0, 1, 1},
        {"escape path, write 2 fails", true, 1, 1, 2},
        {"escape path, write 3 (the first pass's last) fails", true, 2, 1, 3},
        {"escape path, write 4 (the first after the pause) fails", true, 3, 1, 4},
        {"escape path, write 5 (the last) fails", true, 4, 1, 5},
        {"escape path, every write fails", true, 0, control::kEveryWrite, 1},
        {"memory path, all sent", false, 0, 0, 2},
        {"memory path, write 1 fails", false, 0, 1, 1},
        {"memory path, write 2 (the second pass) fails", false, 1, 1, 2},
        {"memory path, every write fails", false, 0, control::kEveryWrite, 1},
    };
    const std::int32_t escape = Driver.InitPrinter(kCaptureDevice);
    const std::int32_t plain = Driver.InitPrinter(kPlainCaptureDevice);
    ASSERT_GT(escape, 0);
    ASSERT_GT(plain, 0);
    // The whole buffer once, for the bytes of each write.
    ASSERT_TRUE(Print(escape, kTwoPasses));
    ASSERT_TRUE(Print(plain, kTwoPasses));
    const std::vector<std::string> allEscape = Writes(Capture.Log(0));
    const std::vector<std::string> allPlain = Writes(PlainCapture.Log(1));
    ASSERT_EQ(allEscape.size(), 5u);
    ASSERT_EQ(allPlain.size(), 2u);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const PortModule& port = row.Escape ? Capture : PlainCapture;
        const std::int32_t index = row.Escape ? 0 : 1;
        const std::vector<std::string>& all = row.Escape ? allEscape : allPlain;
        const std::size_t before = Writes(port.Log(index)).size();
        const std::int32_t reportsBefore = static_cast<std::int32_t>(Reports(3658).size());
        port.Entry<control::SetWriteFailuresAfterFn>(control::kSetWriteFailuresAfter)(index, row.WritesFirst,
                                                                                      row.Failures);
        const bool answer = Print(row.Escape ? escape : plain, kTwoPasses);
        port.Entry<control::SetWriteFailuresFn>(control::kSetWriteFailures)(index, 0);

        const std::vector<std::string> log = Writes(port.Log(index));
        const std::vector<std::string> writes(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
        EXPECT_EQ(writes.size(), row.Writes);
        const bool failed = row.Failures != 0;
        EXPECT_EQ(answer, !failed);
        for (std::size_t i = 0; i < writes.size() && i < all.size(); ++i) {
            std::string due = all[i];
            if (failed && i + 1 == row.Writes)
                due.insert(due.find(')') + 1, " FAILED");
            EXPECT_EQ(writes[i], due) << "write " << i + 1;
        }
        EXPECT_EQ(static_cast<std::int32_t>(Reports(3658).size()) - reportsBefore, failed ? 1 : 0)
            << "one report, of the one failed write";
    }
}

}  // namespace
