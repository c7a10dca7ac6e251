// The ports' starting state from CAPTURE_STATE: what each key sets, and texts that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostenv/ports/capture/core/StateSetting.h"

using capture::CaptureCore;
using capture::PortSettings;

namespace {

struct NoFiles final : capture::FileSink {
    std::string PortOpened(int, std::string&) override { return {}; }
    void PortClosed(int) override {}
    std::string BytesCaptured(int, const std::uint8_t*, std::size_t, std::string&) override { return {}; }
    std::string LineLogged(int, const std::string&, std::string&) override { return {}; }
};

// Compares field by field, so a field added to PortSettings has to be added here too, or the tests
// no longer notice a difference in it.
bool SameSettings(const PortSettings& a, const PortSettings& b)
{
    return a.OpenResult == b.OpenResult && a.Ready == b.Ready && a.Pending == b.Pending &&
           a.PendingReads == b.PendingReads && a.Stopped == b.Stopped && a.WriteFailures == b.WriteFailures;
}

}  // namespace

TEST(StateSetting, EachKeySetsItsPortsAnswer)
{
    struct Row { const char* Text; int Port; PortSettings Expected; };
    // Keys that a text leaves out keep their starting values: "3:pending=120,stopped=1" still
    // expects ready 1 and pending reads -1.
    const Row rows[] = {
        // open result, ready, pending, stopped, write failures, pending reads
        {"0:ready=0", 0, {0, 0, 0, 0, 0, -1}},
        {"3:pending=120,stopped=1", 3, {0, 1, 120, 1, 0, -1}},
        {" 255 : pending = 5 , pendingreads = 3 ", 255, {0, 1, 5, 0, 0, 3}},
        {"1:fail=-1;", 1, {0, 1, 0, 0, -1, -1}},
        {"2:open=-3", 2, {-3, 1, 0, 0, 0, -1}},
        {"0:ready=0;7:fail=2", 7, {0, 1, 0, 0, 2, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        NoFiles files;
        CaptureCore core(files);
        std::string error;
        // Fatal, so settings are not compared after a text that was refused; the reason is printed
        // instead.
        ASSERT_TRUE(capture::ApplyStateSetting(row.Text, core, error)) << error;
        EXPECT_TRUE(SameSettings(core.Port(row.Port)->Settings, row.Expected));
        EXPECT_TRUE(SameSettings(core.Port(100)->Settings, PortSettings{})) << "a port the text does not name";
    }
}

TEST(StateSetting, ATextWithAMistakeChangesNothingAndSaysWhat)
{
    struct Row { const char* Text; const char* Error; };
    const Row rows[] = {
        {"ready=0", "port number"},              // no port
        {"256:ready=0", "port number"},          // no such port
        {"x:ready=0", "port number"},
        {"0:ready=2", "ready takes 0 or 1"},
        {"0:stopped=yes", "not KEY=NUMBER"},
        {"0:pending", "not KEY=NUMBER"},
        {"0:pending=99999999999", "not KEY=NUMBER"},  // does not fit 32 bits
        {"0:pendingreads=0", "1 or more"},
        {"0:open=0", "negative"},
        {"0:colour=1", "unknown key 'colour'"},
        {"0:ready=0;1:ready=7", "port 1"},       // the first group would be fine: still nothing changes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        NoFiles files;
        CaptureCore core(files);
        std::string error;
        EXPECT_FALSE(capture::ApplyStateSetting(row.Text, core, error));
        // Only a fragment of the message is searched for, so the wording around it may change
        // without breaking the row.
        EXPECT_NE(error.find(row.Error), std::string::npos) << error;
        // The last row depends on this: if groups were applied as they are read, port 0 would
        // already have ready 0 when port 1 is refused.
        EXPECT_TRUE(SameSettings(core.Port(0)->Settings, PortSettings{}));
    }
}

TEST(StateSetting, PendingForSomeReadsDrainsAndTheOpenNoteIsLogged)
{
    std::vector<std::string> lines;
    struct Lines final : capture::FileSink {
        std::vector<std::string>& Out;
        explicit Lines(std::vector<std::string>& out) : Out(out) {}
        std::string PortOpened(int, std::string&) override { return {}; }
        void PortClosed(int) override {}
        std::string BytesCaptured(int, const std::uint8_t*, std::size_t, std::string&) override { return {}; }
        std::string LineLogged(int, const std::string& line, std::string&) override
        {
            Out.push_back(line);
            return {};
        }
    } files(lines);
    CaptureCore core(files);
    std::string error;
    ASSERT_TRUE(capture::ApplyStateSetting("0:pending=7,pendingreads=2", core, error));
    core.SetOpenNote("CAPTURE_STATE applied: 0:pending=7,pendingreads=2");
    ASSERT_EQ(core.Open("InitPrinter", 0, 9600, false), 0);
    EXPECT_EQ(core.Pending(0), 7);
    EXPECT_EQ(core.Pending(0), 7);
    EXPECT_EQ(core.Pending(0), 0) << "drained after two reads";
    EXPECT_EQ(core.Pending(0), 0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "CAPTURE_STATE applied: 0:pending=7,pendingreads=2");
    core.Reset();
    core.Close(0);
    ASSERT_EQ(core.Open("InitPrinter", 0, 9600, false), 0);
    EXPECT_EQ(lines.back(), "InitPrinter(0x00000000, 9600) = 0") << "a reset forgets the note";
}
