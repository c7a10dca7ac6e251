// (a) Many parties on one printer and on four: tasks and threads print numbered buffers (text,
// Cyrillic, print modes, feeds, bells, drawer pulses, hexadecimal bytes, passes) while pollers
// ask for the status, pulse the drawer and cancel; then each port's bytes must hold every
// buffer whole, once and in its party's order, and a drawer pulse for each OpenDrawer.
//
// The run is cut into rounds of a few seconds, each with freshly opened printers, so that no
// port captures more than its memory keeps.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/soak/Crew.h"
#include "tests/soak/GuardedCall.h"
#include "tests/soak/NumberedPrint.h"
#include "tests/soak/Parts.h"
#include "tests/soak/StatusCheck.h"
#include "tests/soak/Stopwatch.h"
#include "tests/soak/StreamCheck.h"

namespace soak {
namespace {

// Twelve threads and eight tasks make the 20 parties that the phase names in RunManyParties
// mention; change those texts along with these numbers.
constexpr int kThreads = 12;
constexpr int kTasks = 8;
constexpr double kRoundSeconds = 3.0;
// Per party and round; with the round's length it bounds what a port captures.
constexpr int kMaxPrintsPerRound = 20000;
constexpr DWORD kGraceMs = 60000;

// Bytes is what the port must receive, not what was passed to the driver: Print sends the Input of
// a buffer and keeps its Bytes().
struct Printed {
    BufferId Id;
    std::string Bytes;
};

// During a round a party belongs to the one thread or task that prints for it, so its fields need
// no lock. Others may read them only before the start or after the crew has joined.
struct Party {
    char Kind = 'H';
    int Number = 0;
    bool Task = false;
    std::vector<int> Printers;
    Random Source{0};
    // Numbers run separately for each printer and go on from round to round, so an id is never
    // used twice within a phase. A print that fails uses up its number as well.
    std::vector<int> Next = std::vector<int>(SoakHost::kPrinters, 0);
    std::vector<Printed> Done;  // this round's prints that answered true
    long Prints = 0;
};

// Drawers counts only the OpenDrawer calls that came back without raising, because CheckPort
// expects a pulse on the port for each of them.
struct Poller {
    int Printer = 0;
    long Drawers = 0;
    long Calls = 0;
};

struct Phase {
    const char* Name;
    std::vector<int> Printers;  // the printers the parties print on
};

class ManyParties {
public:
    explicit ManyParties(PartContext& context) : context_(context), host_(context.Host) {}

    // Runs one phase for the given seconds; answers the prints per second.
    double Run(const Phase& phase, double seconds)
    {
        std::vector<Party> parties(kThreads + kTasks);
        // The first twelve become threads H0 to H11 and the rest tasks T0 to T7; index 12, for
        // example, is task 0. The vector has its full size from the start, so references to its
        // elements stay valid through all rounds.
        for (int i = 0; i < kThreads + kTasks; ++i) {
            Party& party = parties[static_cast<std::size_t>(i)];
            party.Task = i >= kThreads;
            party.Kind = party.Task ? 'T' : 'H';
            party.Number = party.Task ? i - kThreads : i;
            party.Printers = phase.Printers;
            party.Source = Random(context_.Seeds.Fork());
        }
        double printing = 0;
        int rounds = 0;
        // With 7 seconds the rounds last 3, 3 and 1. The planned length is added even when a round
        // fails to open its printers and returns 0, so the loop ends in any case.
        for (double spent = 0; spent < seconds; ++rounds) {
            const double round = std::min(kRoundSeconds, seconds - spent);
            context_.Dog.Beat(phase.Name);
            printing += Round(phase, parties, round);
            spent += round;
        }
        long byTasks = 0;
        long byThreads = 0;
        for (const Party& party : parties)
            (party.Task ? byTasks : byThreads) += party.Prints;
        const long prints = byTasks + byThreads;
        const double rate = printing > 0 ? static_cast<double>(prints) / printing : 0;
        char figure[200];
        std::snprintf(figure, sizeof figure,
                      "%s: %ld prints (%ld by threads, %ld by tasks) in %d round%s, %.1f s: %.0f prints/s", phase.Name,
                      prints, byThreads, byTasks, rounds, rounds == 1 ? "" : "s", printing, rate);
        context_.Found.Figure("a", figure);
        return rate;
    }

private:
    double Round(const Phase& phase, std::vector<Party>& parties, double seconds)
    {
        std::string error;
        if (!host_.OpenPrinters(error)) {
            context_.Found.Problem("a", error);
            return 0;
        }
        // A lone printer gets two pollers, so that status calls also meet each other there; with
        // four printers each has one. The list must be complete before a thread starts, since the
        // threads hold references into it.
        std::vector<Poller> pollers;
        for (int printer : phase.Printers) {
            pollers.push_back(Poller{printer, 0, 0});
            if (phase.Printers.size() == 1)
                pollers.push_back(Poller{printer, 0, 0});
        }
        std::atomic<bool> stop{false};
        const Stopwatch clock;
        double elapsed = 0;
        {
            // Stop flag, clock and pollers are declared outside this block because the threads use
            // them by reference; they must outlive both crews.
            Crew pollerCrew(host_);
            for (Poller& poller : pollers)
                pollerCrew.AddThread([this, &poller, &stop] { Poll(poller, stop); });
            Crew crew(host_);
            for (Party& party : parties) {
                party.Done.clear();
                auto body = [this, &party, &clock, seconds] { Print(party, clock, seconds); };
                const bool started =
                    party.Task ? crew.AddTask(TagText({party.Kind, party.Number, 0, 0}), body) : crew.AddThread(body);
                context_.Found.Check(started, "a", "a party could not be started");
            }
            // A three-second round may take up to 63 seconds to join. The parties look at the
            // clock only between prints, so the last print of each runs past the end of the round.
            if (!crew.Join(static_cast<DWORD>(seconds * 1000) + kGraceMs))
                context_.Dog.Hang(std::string(phase.Name) +
                                  ": printing parties have not ended a minute after their time");
            // The time is taken once the parties have ended and before the pollers are stopped, so
            // winding down the pollers does not lower the rate. Setting stop only afterwards keeps
            // the pollers busy as long as anyone prints.
            elapsed = clock.Seconds();
            stop = true;
            if (!pollerCrew.Join(kGraceMs))
                context_.Dog.Hang(std::string(phase.Name) + ": a status poller has not ended");
        }
        // Only now, with both crews joined, are the lists of prints and the pulse counts final.
        // The captures are read before ClosePrinters ends the round.
        for (int printer : phase.Printers)
            CheckPort(phase, printer, parties, pollers);
        host_.ClosePrinters();
        return elapsed;
    }

    void Print(Party& party, const Stopwatch& clock, double seconds)
    {
        const PrintMix mix{true, true, true};
        for (int n = 0; n < kMaxPrintsPerRound && clock.Seconds() < seconds; ++n) {
            const int printer =
                party.Printers[static_cast<std::size_t>(party.Source.Below(static_cast<int>(party.Printers.size())))];
            const SoakPrinter& target = host_.Printers[static_cast<std::size_t>(printer)];
            const BufferId id{party.Kind, party.Number, printer, party.Next[static_cast<std::size_t>(printer)]++};
            const ExpectedPrint print = MakeNumberedPrint(id, target.Profile, party.Source, mix);
            const PrintAnswer answer = GuardedPrint(host_.Driver, target.Handle, print.Input, party.Source.Percent(30));
            ++party.Prints;
            if (answer.Raised) {
                context_.Found.Problem("a", "print of " + TagText(id) + " raised " + answer.What);
            } else if (!answer.Answer) {
                context_.Found.Problem("a", "print of " + TagText(id) + " answered false on a ready printer");
            } else {
                context_.Found.Held();
                // Only a print that answered true is expected on the port. Appending in the order
                // of printing gives CheckPort the party's own order.
                party.Done.push_back(Printed{id, print.Bytes()});
            }
        }
    }

    void Poll(Poller& poller, const std::atomic<bool>& stop)
    {
        const SoakPrinter& printer = host_.Printers[static_cast<std::size_t>(poller.Printer)];
        std::string problem;
        while (!stop) {
            ++poller.Calls;
            // Record size and fill change at different paces, so six calls go through all four
            // pairs: call 3 uses 12 bytes with 00, call 6 uses 8 bytes with 00. The status must
            // read as idle even while the parties are printing.
            if (!CheckStatus(host_, printer.Handle, PortState{}, poller.Calls % 2 == 0 ? 8 : 12,
                             poller.Calls % 3 == 0 ? 0x00 : 0xFF, problem))
                context_.Found.Problem("a", "printer " + std::to_string(poller.Printer) + ": " + problem);
            std::string what;
            // Every eighth call pulses the drawer and every sixteenth also cancels, so call 16
            // does both, the pulse first. The cancel must not cost a party any bytes, since
            // CheckPort still wants each accepted buffer whole.
            if (poller.Calls % 8 == 0) {
                if (Guarded([&] { host_.Driver.OpenDrawer(printer.Handle); }, what))
                    ++poller.Drawers;
                else
                    context_.Found.Problem("a", "OpenDrawer raised " + what);
            }
            if (poller.Calls % 16 == 0 && !Guarded([&] { host_.Driver.CancelPrint(printer.Handle); }, what))
                context_.Found.Problem("a", "CancelPrint raised " + what);
        }
    }

    void CheckPort(const Phase& phase, int printer, const std::vector<Party>& parties,
                   const std::vector<Poller>& pollers)
    {
        const SoakPrinter& target = host_.Printers[static_cast<std::size_t>(printer)];
        // Buffers are added party by party, each party's in the order it printed them. How the
        // parties mix on the port is left to chance and is not part of the expectation.
        ExpectedStream expected;
        for (const Party& party : parties)
            for (const Printed& printed : party.Done)
                if (printed.Id.Printer == printer)
                    expected.Add(printed.Id, printed.Bytes);
        long drawers = 0;
        for (const Poller& poller : pollers)
            if (poller.Printer == printer)
                drawers += poller.Drawers;
        const std::string bytes = target.Capture->Bytes(target.Port);
        // The expected stream is moved into the check and must not be used after this line; the
        // counts needed below come from the findings.
        const PortFindings found = CheckBuffersAndPulses(bytes, std::move(expected), drawers);
        const std::string where = std::string(phase.Name) + ", printer " + std::to_string(printer) + " (" +
                                  target.Capture->FileName + " port " + std::to_string(target.Port) + ")";
        for (const std::string& problem : found.Stream.Problems)
            context_.Found.Problem("a", where + ": " + problem);
        context_.Found.Held(found.Stream.Buffers);
        context_.Found.Check(found.PulsesRight, "a", where + ": " + found.Pulses);
    }

    PartContext& context_;
    SoakHost& host_;
};

}  // namespace

void RunManyParties(PartContext& context)
{
    ManyParties run(context);
    const double one = run.Run(Phase{"20 parties on one printer", {0}}, context.Seconds / 2);
    const double four = run.Run(Phase{"20 parties on four printers", {0, 1, 2, 3}}, context.Seconds / 2);
    // Without a rate for one printer there is nothing to divide by, so the comparison is left out.
    // Rates of 200 and 500 prints per second would be shown as 2.50.
    if (one > 0) {
        char figure[96];
        std::snprintf(figure, sizeof figure, "four printers / one printer: %.2f x the prints per second", four / one);
        context.Found.Figure("a", figure);
    }
}

}  // namespace soak
