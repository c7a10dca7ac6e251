// Waiting for the printer to take its output, with a clock of the test's own; the status in
// words and what it means for `status`'s exit code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/slipctl/OutputWait.h"
#include "tools/slipctl/StatusWords.h"

namespace {

// Runs slipctl::WaitForOutput against a scripted printer whose clock moves only when the wait
// sleeps, so a limit of 5000 ms costs no real time and each sleep can be compared exactly. Status
// builds the records for the scripts, and the same records then go straight to the functions that
// put a status or an unfinished wait into words.
StatusRecord Status(std::uint8_t notReady, std::uint8_t pending, std::uint8_t stopped)
{
    return StatusRecord{8, notReady, pending, stopped, 1};
}

// A printer whose status is each entry of a script in turn (the last one from then on); time
// passes only in the sleeps.
struct ScriptedPrinter {
    // The script needs at least one entry: with none, Script.size() - 1 in ReadStatus would wrap
    // around and index far outside the vector.
    explicit ScriptedPrinter(std::vector<StatusRecord> script) : Script(std::move(script)) {}
    std::vector<StatusRecord> Script;
    std::size_t Reads = 0;
    std::int64_t Now = 0;
    std::vector<std::int32_t> Sleeps;
    bool RaiseAt = false;
    // Number of the read that fails, counted from 0 and used only while RaiseAt is set: 2 lets two
    // reads succeed and fails the third.
    std::size_t RaiseRead = 0;

    // The three functions hold this object's address, so the printer must stay in place and
    // outlive the services made from it.
    slipctl::OutputWaitServices Services()
    {
        slipctl::OutputWaitServices services;
        services.ReadStatus = [this](StatusRecord& status) {
            // A failed read leaves status alone and is not counted, so Reads stays at RaiseRead
            // and later reads would fail as well.
            if (RaiseAt && Reads == RaiseRead)
                return false;
            status = Script[Reads < Script.size() ? Reads : Script.size() - 1];
            ++Reads;
            return true;
        };
        services.NowMs = [this] { return Now; };
        services.SleepMs = [this](std::int32_t ms) {
            Sleeps.push_back(ms);
            Now += ms;
        };
        return services;
    }
};

}  // namespace

TEST(OutputWait, EndsWhenNothingIsPendingOrTheTimeIsUp)
{
    {
        ScriptedPrinter printer({Status(0, 0, 0)});
        const auto result = slipctl::WaitForOutput(printer.Services(), 5000);
        EXPECT_TRUE(result.Drained);
        EXPECT_EQ(printer.Reads, 1u);
        EXPECT_TRUE(printer.Sleeps.empty()) << "nothing pending: no wait at all";
    }
    {
        // Three reads find output pending and each is followed by one sleep; the fourth finds none
        // and ends the wait, hence three poll intervals.
        ScriptedPrinter printer({Status(0, 1, 0), Status(0, 1, 0), Status(0, 1, 0), Status(1, 0, 0)});
        const auto result = slipctl::WaitForOutput(printer.Services(), 5000);
        EXPECT_TRUE(result.Drained) << "not ready, but nothing pending: the printer has the output";
        EXPECT_EQ(printer.Reads, 4u);
        EXPECT_EQ(result.WaitedMs, 3 * slipctl::kStatusPollMs);
    }
    {
        // With 250 ms allowed, two sleeps of 100 leave 50 for the last one. The script turns to
        // "stopped" at its second entry, so Last must come from a later read than the first.
        ScriptedPrinter printer({Status(0, 1, 0), Status(0, 1, 1)});
        const auto result = slipctl::WaitForOutput(printer.Services(), 250);
        EXPECT_FALSE(result.Drained);
        EXPECT_EQ(result.WaitedMs, 250) << "the last sleep is cut to the limit";
        EXPECT_EQ(printer.Sleeps, (std::vector<std::int32_t>{100, 100, 50}));
        EXPECT_EQ(result.Last.OutStopped, 1);
    }
    {
        ScriptedPrinter printer({Status(0, 1, 0)});
        const auto result = slipctl::WaitForOutput(printer.Services(), 0);
        EXPECT_FALSE(result.Drained);
        EXPECT_EQ(printer.Reads, 1u) << "--wait 0 still looks once";
    }
    {
        // Output stays pending for good here, so apart from the time limit only the failing third
        // read can end the wait.
        ScriptedPrinter printer({Status(0, 1, 0)});
        printer.RaiseAt = true;
        printer.RaiseRead = 2;
        const auto result = slipctl::WaitForOutput(printer.Services(), 5000);
        EXPECT_TRUE(result.StatusRaised);
        EXPECT_FALSE(result.Drained);
    }
}

TEST(OutputWait, TheDefaultGrowsWithThePrintAndTheMessageSaysWhatIsKnown)
{
    // The values fit 60 s plus one second for each full 1000 bytes: 999 bytes add nothing, and
    // 190000 add 190, which makes 250.
    EXPECT_EQ(slipctl::DefaultWaitSeconds(0), 60);
    EXPECT_EQ(slipctl::DefaultWaitSeconds(999), 60);
    EXPECT_EQ(slipctl::DefaultWaitSeconds(190000), 250);
    EXPECT_EQ(slipctl::DefaultWaitSeconds(SIZE_MAX), 86400) << "never above a day";

    // Only Last is filled in: the seconds and the byte count in the message come from the other
    // two arguments.
    slipctl::OutputWaitResult running;
    running.Last = Status(0, 1, 0);
    const std::string pending = slipctl::DescribeStillPending(running, 60, 1234);
    EXPECT_NE(pending.find("took 1234 bytes, but output was still pending after 60 s"), std::string::npos) << pending;
    EXPECT_NE(pending.find("no byte count"), std::string::npos) << pending;
    EXPECT_NE(pending.find("raise --wait"), std::string::npos) << pending;
    slipctl::OutputWaitResult stopped;
    stopped.Last = Status(0, 1, 1);
    EXPECT_NE(slipctl::DescribeStillPending(stopped, 5, 10).find("the printer takes no bytes"), std::string::npos);
}

TEST(StatusWords, EachStateInWordsAndWhetherThePrinterCanTakeAPrint)
{
    // Words is a part of the text, not all of it. Ready follows the not-ready, pending and stopped
    // fields; the model flag has no say, as the last row shows.
    struct Row { StatusRecord Status; const char* Words; bool Ready; };
    const Row rows[] = {
        {Status(0, 0, 0), "ready, nothing pending, model flag 1 (the driver's SP-298 model)", true},
        {Status(1, 0, 0), "not ready: the port driver says the printer takes no output", false},
        {Status(0, 1, 0), "output pending, output running", false},
        {Status(0, 1, 1), "output pending and stopped: a write timed out", false},
        {StatusRecord{8, 0, 0, 0, 0}, "model flag 0 (not the SP-298 model)", true},
    };
    for (const Row& row : rows) {
        const std::string words = slipctl::DescribeStatus(row.Status);
        EXPECT_NE(words.find(row.Words), std::string::npos) << words;
        EXPECT_EQ(slipctl::StatusIsReady(row.Status), row.Ready) << words;
    }
}
