// (b) Failing writes and printer states: on each of the four printers a switcher sets the
// capture port's state (ready, pending count, output stopped, failing writes) and announces a
// round; the printer's parties (two threads and a task) then ask for the status and print, and
// the switcher checks the round once they are done, before it changes anything again:
// - every status record matches the state of its round;
// - no failing writes: every print answers true and its buffer is captured whole;
// - every write failing: every print answers false and nothing is captured;
// - the next k writes failing: only one party prints, so the order of the writes is known,
//   and each answer and the captured bytes are exactly what the failing port makes of them;
// - after CancelPrint nothing is pending any more.
// At the end, the error library must have processed one write-failure report (3658) per
// refused write.
#include <atomic>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "abi/portdriver.h"
#include "tests/soak/Crew.h"
#include "tests/soak/FailingPort.h"
#include "tests/soak/GuardedCall.h"
#include "tests/soak/NumberedPrint.h"
#include "tests/soak/Parts.h"
#include "tests/soak/StatusCheck.h"
#include "tests/soak/Stopwatch.h"
#include "tests/soak/StreamCheck.h"

namespace soak {
namespace {

// Plays rounds against the driver and compares its answers with what the planned port state and
// FailingPort predict. RandomPlan draws the conditions; Switch applies them to the port and
// publishes them in the printer's Table, where each Party leaves its prints and answers. The round
// number and the count of finished parties hand the Table back and forth, so its plain fields need
// no lock. Run starts the parties and switchers, and at the end compares the total of refused
// writes with the error library's reports.
constexpr int kThreadsPerPrinter = 2;
constexpr int kPartiesPerPrinter = kThreadsPerPrinter + 1;  // and one task
// Limits a single round, and also how long the switchers may take to end once the run's seconds
// are over.
constexpr DWORD kRoundLimitMs = 60000;
using portdriver::kWriteFailedCode;
// Rounds count up from 1 and a table starts at 0, so -1 cannot be taken for either.
constexpr int kStopped = -1;

struct RoundPlan {
    PortState State;
    int Printer = 0;      // the one party that prints when a count of writes fails
    bool Cancel = false;  // CancelPrint after the round
};

// The prediction is kept beside the answer because the print can be judged only when the whole
// round's bytes are in.
struct PrintRecord {
    BufferId Id;
    ExpectedPrint Print;
    PrintAnswer Answer;
};

struct PartyRecord {
    std::vector<PrintRecord> Prints;
    int Drawers = 0;
};

struct Totals {
    std::atomic<long> Rounds{0};
    std::atomic<long> Prints{0};
    std::atomic<long> StatusCalls{0};
    // Added up from the FailingPort predictions and the drawer pulses, not read from the ports,
    // which makes it an independent figure to hold against the error library's count.
    std::atomic<long> FailedWrites{0};  // writes the ports refused
    std::atomic<long> FalseAnswers{0};  // prints that answered false
};

// One printer's rounds: the plan of the round under way and what each party did in it.
struct Table {
    int Printer = 0;
    std::atomic<int> Round{0};  // kStopped when the parties are to end
    RoundPlan Plan;             // written before Round is raised
    // Until this reaches kPartiesPerPrinter the switcher may neither read Records nor change Plan
    // or the port's state.
    std::atomic<int> Done{0};
    // One element for each party, which writes to no other; the vector is not resized while they
    // run.
    std::vector<PartyRecord> Records = std::vector<PartyRecord>(kPartiesPerPrinter);
};

// Draws the conditions of one round. Printer is drawn every time but matters only when Failures is
// a positive count.
RoundPlan RandomPlan(Random& random)
{
    RoundPlan plan;
    plan.State.Ready = random.Percent(70);
    // Half the rounds nothing pending; else a count, -1 or one of the most negative counts.
    const int pending = random.Below(10);
    // Of the ten draws, 0 to 4 leave nothing pending, 5 to 7 give a count from 1 to 4096, 8 gives
    // -1, and 9 gives INT_MIN plus 0 to 999.
    if (pending >= 5)
        plan.State.Pending = pending < 8 ? random.Between(1, 4096) : pending < 9 ? -1 : INT_MIN + random.Below(1000);
    plan.State.Stopped = random.Percent(40);
    const int failures = random.Below(20);
    // Of the twenty draws, 0 to 8 let every write through, 9 to 12 fail every write, and 13 to 19
    // fail the next 1 to 8.
    plan.State.Failures = failures < 9 ? 0 : failures < 13 ? FailingPort::kEveryWrite : random.Between(1, 8);
    plan.Printer = random.Below(kPartiesPerPrinter);
    plan.Cancel = random.Percent(15);
    return plan;
}

class FailingPorts {
public:
    explicit FailingPorts(PartContext& context) : context_(context), host_(context.Host) {}

    void Run(double seconds)
    {
        std::string error;
        if (!host_.OpenPrinters(error)) {
            context_.Found.Problem("b", error);
            return;
        }
        // The error library's count may already stand above zero, so only its growth over this run
        // is compared.
        const std::int32_t reportsBefore = host_.Errors.ReportCount();
        // The parties' lambdas keep references to their tables. Holding each Table by pointer
        // keeps it in place when the vector grows, and declaring the vector before the crew lets
        // the tables outlive it.
        std::vector<std::unique_ptr<Table>> tables;
        const Stopwatch clock;
        {
            Crew crew(host_);
            for (int printer = 0; printer < SoakHost::kPrinters; ++printer) {
                tables.push_back(std::make_unique<Table>());
                Table& table = *tables.back();
                table.Printer = printer;
                for (int party = 0; party < kPartiesPerPrinter; ++party) {
                    const bool task = party >= kThreadsPerPrinter;
                    // Forked here, before the party starts, so which seed a party gets does not
                    // depend on how the threads are scheduled.
                    const std::uint64_t seed = context_.Seeds.Fork();
                    auto body = [this, &table, party, task, seed] { Party(table, party, task, seed); };
                    const BufferId name{task ? 'T' : 'H', party, printer, 0};
                    context_.Found.Check(task ? crew.AddTask(TagText(name), body) : crew.AddThread(body), "b",
                                         "a party could not be started");
                }
                const std::uint64_t seed = context_.Seeds.Fork();
                crew.AddThread([this, &table, &clock, seconds, seed] { Switch(table, clock, seconds, seed); });
            }
            while (!crew.Join(1000)) {
                if (clock.Seconds() > seconds + kRoundLimitMs / 1000.0)
                    context_.Dog.Hang("(b): a switcher has not ended a minute after its time");
                context_.Dog.Beat("(b) rounds of failing writes and printer states");
            }
        }
        const double elapsed = clock.Seconds();
        // Read after the crew has been joined, when the last prints have been made and the last
        // round has been added to FailedWrites.
        const long reports = host_.Errors.ReportCount() - reportsBefore;
        // Reports are counted per write, not per print: a pass with 3 refused writes owes 3
        // reports, though its print answers false just once.
        context_.Found.Check(reports == totals_.FailedWrites, "b",
                             "the error library processed " + std::to_string(reports) + " reports for " +
                                 std::to_string(totals_.FailedWrites.load()) + " refused writes");
        host_.ClosePrinters();

        char figure[200];
        std::snprintf(figure, sizeof figure,
                      "%ld rounds, %ld prints in %.1f s, %.0f prints/s, %ld status records checked",
                      totals_.Rounds.load(), totals_.Prints.load(), elapsed,
                      static_cast<double>(totals_.Prints) / elapsed, totals_.StatusCalls.load());
        context_.Found.Figure("b", figure);
        std::snprintf(
            figure, sizeof figure,
            "failures injected: %ld refused writes; seen: %ld prints answered false, %ld write-failure reports",
            totals_.FailedWrites.load(), totals_.FalseAnswers.load(), reports);
        context_.Found.Figure("b", figure);
    }

private:
    // A party: waits for each round, does its share and says it is done.
    void Party(Table& table, int index, bool task, std::uint64_t seed)
    {
        Random random(seed);
        const SoakPrinter& printer = host_.Printers[static_cast<std::size_t>(table.Printer)];
        int seen = 0;
        int number = 0;
        for (;;) {
            // Pairs with the release store in Switch: a party that sees the new round number also
            // sees the Plan written before it.
            const int round = table.Round.load(std::memory_order_acquire);
            if (round == kStopped)
                return;
            if (round == seen) {
                Nap(host_, task);
                continue;
            }
            seen = round;
            const RoundPlan plan = table.Plan;
            PartyRecord& record = table.Records[static_cast<std::size_t>(index)];
            // Cleared even when this party will not print, or the switcher would judge the prints
            // of an earlier round again.
            record = PartyRecord{};
            Status(table, plan, random);
            // Failures is 0 or kEveryWrite when the order of writes does not matter, so all
            // parties print; with a positive count only the chosen one does.
            const bool prints = plan.State.Failures <= 0 || plan.Printer == index;
            for (int n = prints ? random.Between(1, 4) : 0; n > 0; --n) {
                // number runs on across rounds, so a party does not use a tag twice in a run.
                const BufferId id{task ? 'T' : 'H', index, table.Printer, number++};
                PrintRecord print{id, MakeNumberedPrint(id, printer.Profile, random, PrintMix{true, true, false}), {}};
                // About three prints in ten go through Printing instead of PrintingWithRes; the
                // same outcome is expected of both.
                print.Answer = GuardedPrint(host_.Driver, printer.Handle, print.Print.Input, random.Percent(30));
                record.Prints.push_back(std::move(print));
            }
            // A drawer pulse is one more write; with a count of failing writes it would make
            // their order depend on the parties' timing.
            if (plan.State.Failures <= 0 && random.Percent(25)) {
                std::string what;
                if (Guarded([&] { host_.Driver.OpenDrawer(printer.Handle); }, what))
                    ++record.Drawers;
                else
                    context_.Found.Problem("b", "OpenDrawer raised " + what);
            }
            // Checked against the same state as before the prints, so a print or pulse that
            // altered the reported state would show here.
            Status(table, plan, random);
            // The release half makes this party's record visible to the switcher, which reads Done
            // with acquire; nothing in the table may be touched by the party after this.
            table.Done.fetch_add(1, std::memory_order_acq_rel);
        }
    }

    void Status(const Table& table, const RoundPlan& plan, Random& random)
    {
        const SoakPrinter& printer = host_.Printers[static_cast<std::size_t>(table.Printer)];
        std::string problem;
        ++totals_.StatusCalls;
        if (!CheckStatus(host_, printer.Handle, plan.State, random.Percent(50) ? 8 : 16,
                         random.Percent(50) ? 0x00 : 0xFF, problem))
            context_.Found.Problem("b", Where(table) + ": " + problem);
        else
            context_.Found.Held();
    }

    // The switcher of one printer: sets the state, announces the round, checks it.
    void Switch(Table& table, const Stopwatch& clock, double seconds, std::uint64_t seed)
    {
        Random random(seed);
        const SoakPrinter& printer = host_.Printers[static_cast<std::size_t>(table.Printer)];
        const CapturePorts& port = *printer.Capture;
        // The time is looked at only between rounds, so a round once announced is finished and
        // checked.
        for (int round = 1; clock.Seconds() < seconds; ++round) {
            const RoundPlan plan = RandomPlan(random);
            // All parties are idle here, either before the first round or after the last one was
            // counted done, so none can see a state that is half changed.
            port.SetReady(printer.Port, ToBool8(plan.State.Ready));
            port.SetPending(printer.Port, plan.State.Pending);
            port.SetOutputStopped(printer.Port, ToBool8(plan.State.Stopped));
            port.SetWriteFailures(printer.Port, plan.State.Failures);
            // Bytes from earlier rounds lie before this offset and stay out of the check.
            const std::size_t offset = port.ByteCount(printer.Port);
            table.Plan = plan;
            // Must come before the new round is announced. Left at 3, Done would let the wait
            // below end at once; reset later, it could wipe out a party that had already finished.
            table.Done.store(0, std::memory_order_relaxed);
            table.Round.store(round, std::memory_order_release);
            const DWORD start = GetTickCount();
            while (table.Done.load(std::memory_order_acquire) < kPartiesPerPrinter) {
                // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00
                // to 0x00000100 it gives 512 ms.
                if (GetTickCount() - start > kRoundLimitMs)
                    context_.Dog.Hang(Where(table) + ": round " + std::to_string(round) + " (" + plan.State.Text() +
                                      ") has not ended within a minute");
                Sleep(0);
            }
            CheckRound(table, round, plan, port.Bytes(printer.Port, offset));
            // A round can make fewer writes than its count of failures: with 8 set and 3 made, 5
            // refusals would remain for whatever is written after the round.
            port.SetWriteFailures(printer.Port, 0);
            if (plan.Cancel)
                CheckCancel(table, plan);
            ++totals_.Rounds;
        }
        // Stored only after the last round has been checked; this is what lets the parties leave
        // their loops.
        table.Round.store(kStopped, std::memory_order_release);
    }

    void CheckRound(const Table& table, int round, const RoundPlan& plan, const std::string& captured)
    {
        const std::string where = Where(table) + ", round " + std::to_string(round) + " (" + plan.State.Text() + ")";
        for (const PartyRecord& record : table.Records)
            for (const PrintRecord& print : record.Prints) {
                ++totals_.Prints;
                totals_.FalseAnswers += print.Answer.Answer ? 0 : 1;
                if (print.Answer.Raised)
                    context_.Found.Problem("b",
                                           where + ": print of " + TagText(print.Id) + " raised " + print.Answer.What);
            }
        // The sign of Failures picks the check: none and all can be judged in any order of writes,
        // a positive count only in the exact order.
        if (plan.State.Failures == 0)
            CheckAllWritten(where, table, captured);
        else if (plan.State.Failures == FailingPort::kEveryWrite)
            CheckNoneWritten(where, table, captured);
        else
            CheckCounted(where, table, plan, captured);
    }

    // The parties print at the same time, so their buffers may arrive in any order; each is handed
    // over under its tag instead of as one fixed stream.
    void CheckAllWritten(const std::string& where, const Table& table, const std::string& captured)
    {
        ExpectedStream expected;
        long drawers = 0;
        for (const PartyRecord& record : table.Records) {
            drawers += record.Drawers;
            for (const PrintRecord& print : record.Prints) {
                // A print that answered false is a problem already, and its bytes are not added to
                // those expected.
                if (context_.Found.Check(print.Answer.Answer, "b",
                                         where + ": print of " + TagText(print.Id) +
                                             " answered false though no write failed"))
                    expected.Add(print.Id, print.Print.Bytes());
            }
        }
        const PortFindings found = CheckBuffersAndPulses(captured, std::move(expected), drawers);
        for (const std::string& problem : found.Stream.Problems)
            context_.Found.Problem("b", where + ": " + problem);
        context_.Found.Check(found.PulsesRight, "b", where + ": " + found.Pulses);
    }

    void CheckNoneWritten(const std::string& where, const Table& table, const std::string& captured)
    {
        // With every write failing the budget never runs down, so one port serves all parties'
        // prints in whatever order they are taken.
        FailingPort port(FailingPort::kEveryWrite);
        for (const PartyRecord& record : table.Records) {
            // Each pulse is a single write and so one refusal. A print adds only the writes of its
            // first failing pass: with passes of 3 and 2 writes it adds 3, as the second pass is
            // not sent.
            totals_.FailedWrites += record.Drawers;
            for (const PrintRecord& print : record.Prints) {
                const PortOutcome outcome = port.Print(print.Print);
                totals_.FailedWrites += outcome.FailedWrites;
                context_.Found.Check(print.Answer.Answer == outcome.Answer, "b",
                                     where + ": print of " + TagText(print.Id) + " answered " +
                                         (print.Answer.Answer ? "true" : "false") + " though every write failed");
            }
        }
        context_.Found.Check(captured.empty(), "b",
                             where + ": " + std::to_string(captured.size()) +
                                 " bytes captured though every write failed");
    }

    void CheckCounted(const std::string& where, const Table& table, const RoundPlan& plan, const std::string& captured)
    {
        // One port for all the prints, since the budget runs on between them. With 3 failures and
        // prints of one pass of 2 writes, the first print loses both writes, the second loses one
        // and has the other captured, and the third arrives whole and answers true.
        FailingPort port(plan.State.Failures);
        std::string due;
        // Only the chosen party printed, so its records are in the order the writes reached the
        // port.
        for (const PrintRecord& print : table.Records[static_cast<std::size_t>(plan.Printer)].Prints) {
            const PortOutcome outcome = port.Print(print.Print);
            totals_.FailedWrites += outcome.FailedWrites;
            due += outcome.Captured;
            context_.Found.Check(print.Answer.Answer == outcome.Answer, "b",
                                 where + ": print of " + TagText(print.Id) + " (" + std::to_string(outcome.Writes) +
                                     " writes, " + std::to_string(outcome.FailedWrites) +
                                     " of them refused) answered " + (print.Answer.Answer ? "true" : "false"));
        }
        const std::string difference = DescribeDifference(captured, due);
        context_.Found.Check(difference.empty(), "b", where + ": " + difference);
    }

    // Runs between rounds, while the parties wait, so no print can disturb the status that is
    // read.
    void CheckCancel(const Table& table, const RoundPlan& plan)
    {
        const SoakPrinter& printer = host_.Printers[static_cast<std::size_t>(table.Printer)];
        std::string what;
        if (!Guarded([&] { host_.Driver.CancelPrint(printer.Handle); }, what)) {
            context_.Found.Problem("b", Where(table) + ": CancelPrint raised " + what);
            return;
        }
        // Only the pending count may change; the rest of the round's state must still be reported
        // as it was set.
        PortState cleared = plan.State;
        cleared.Pending = 0;
        std::string problem;
        context_.Found.Check(CheckStatus(host_, printer.Handle, cleared, 8, 0xFF, problem), "b",
                             Where(table) + ": after CancelPrint: " + problem);
    }

    std::string Where(const Table& table) const
    {
        const SoakPrinter& printer = host_.Printers[static_cast<std::size_t>(table.Printer)];
        return "printer " + std::to_string(table.Printer) + " (" + printer.Capture->FileName + " port " +
               std::to_string(printer.Port) + ")";
    }

    PartContext& context_;
    SoakHost& host_;
    Totals totals_;
};

}  // namespace

void RunFailingPorts(PartContext& context)
{
    FailingPorts run(context);
    run.Run(context.Seconds);
}

}  // namespace soak
