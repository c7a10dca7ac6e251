// Fairness of a printer's lock between tasks of the task library and independent threads:
// tasks and threads print numbered buffers back to back on one printer (sp298.dll on the
// capture port) while other threads ask for the status and pulse the drawer; then every buffer
// must have arrived whole, once, in each printer's order, and each task's wait for the lock is
// reported (worst and median of its prints).
//
// Usage: lock_fairness [--tasks N] [--threads N] [--prints N] [--pollers N] [--driver FILE]
//   (10 10 2000 4 sp298.dll; FILE another build of sp298.dll saved under another name)
// Exit code 0 when every print answered true and every buffer arrived whole and in order.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchHost.h"
#include "hostenv/ports/capture/CaptureControl.h"
#include "hostenv/tasklib32/TaskControl.h"
#include "tests/soak/NumberedPrint.h"
#include "tests/soak/StreamCheck.h"
#include "tests/support/Timing.h"

namespace {

// Defaults hold for each option not given. ParseArguments writes straight into this struct, so
// after a refused command line it may be half changed, and main leaves without using it.
struct Settings {
    int Tasks = 10;
    int Threads = 10;
    int Prints = 2000;
    int Pollers = 4;
    std::string Driver = "sp298.dll";
};

// One printing party: a task or a thread, its name letter and number, its buffers (numbered
// tag lines, made before the run) and its waits.
struct Printer {
    const bench::Driver* Exports = nullptr;
    char Kind = 'T';
    // Counts from 0 within each Kind, so task 3 and thread 3 share the number and only the letter
    // tells their buffers apart.
    int Number = 0;
    std::vector<std::string> Lines;
    // Written without a lock by the one party that owns this Printer; main reads it after waiting
    // for the parties.
    int Failed = 0;
    std::vector<double> Waits;  // ms per print (lock wait plus the print itself)

    // Used both to make the lines and to list the expected ones, so the number must be the line's
    // index in Lines in both places.
    soak::BufferId Id(int number) const { return soak::BufferId{Kind, Number, 0, number}; }

    void Run()
    {
        // Reserved up front so that growing the vector never puts a pause between two prints,
        // which would ease the contention being measured.
        Waits.reserve(Lines.size());
        for (const std::string& line : Lines) {
            const double start = testing_support::CounterMilliseconds();
            // A print that answers false is counted and not retried, and its time still enters
            // Waits, so Waits ends with one entry per line.
            if (Exports->Print(Exports->Printer, reinterpret_cast<const std::uint8_t*>(line.data()),
                               static_cast<std::int32_t>(line.size())) == 0)
                ++Failed;
            Waits.push_back(testing_support::CounterMilliseconds() - start);
        }
    }
};

// Tasks and threads run the same Run, so their waits differ only by what kind of caller holds or
// awaits the lock.
void SP_STDCALL TaskBody(void* party) { static_cast<Printer*>(party)->Run(); }
DWORD WINAPI ThreadBody(void* party)
{
    static_cast<Printer*>(party)->Run();
    return 0;
}

struct Poller {
    const bench::Driver* Exports = nullptr;
    // One flag owned by main and shared by the pollers; it must outlive their threads.
    std::atomic<bool>* Stop = nullptr;
    long Calls = 0;
};

DWORD WINAPI PollerBody(void* raw)
{
    auto* poller = static_cast<Poller*>(raw);
    // The flag is read once a round, so a poller finishes its current status call, and a pulse if
    // one is due, before it ends.
    while (!poller->Stop->load()) {
        StatusRecord status{};
        status.Size = sizeof status;
        poller->Exports->GetStatus(poller->Exports->Printer, &status);
        // A pulse follows status calls 8, 16, 24 and so on; the pulse itself does not raise Calls.
        if (++poller->Calls % 8 == 0)
            poller->Exports->OpenDrawer(poller->Exports->Printer);
    }
    return 0;
}

// Checks the captured stream: every party's buffers whole and in its order, with nothing
// between them but drawer pulses.  Answers the problems found.
std::vector<std::string> CheckStream(const std::vector<std::uint8_t>& bytes, const std::vector<Printer>& parties)
{
    soak::ExpectedStream expected;
    for (const Printer& party : parties)
        for (std::size_t i = 0; i < party.Lines.size(); ++i)
            expected.Add(party.Id(static_cast<int>(i)), party.Lines[i]);
    // Pulses come from the pollers at moments nobody can predict, so they are allowed between
    // buffers instead of being expected at fixed places.
    expected.AddFiller(soak::DrawerPulse());
    return soak::CheckStream(bytes.data(), bytes.size(), expected).Problems;
}

int ParseArguments(int argc, char** argv, Settings& settings)
{
    // Arguments are taken in name and value pairs; a last name without a value never enters the
    // loop and is caught by the parity test below.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--driver")
            settings.Driver = argv[i + 1];
        else if (name == "--tasks")
            settings.Tasks = value;
        else if (name == "--threads")
            settings.Threads = value;
        else if (name == "--prints")
            settings.Prints = value;
        else if (name == "--pollers")
            settings.Pollers = value;
        else
            return 1;
    }
    // argc counts the program name, so complete pairs make it odd: "--tasks 5 --prints" gives 4
    // and is refused. Zero tasks, threads or pollers are allowed, but at least one print is
    // required.
    if (argc % 2 == 0 || settings.Tasks < 0 || settings.Threads < 0 || settings.Prints < 1 || settings.Pollers < 0 ||
        settings.Tasks > 99 || settings.Threads > 99 || settings.Prints > 999999)
        return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    if (ParseArguments(argc, argv, settings) != 0) {
        std::fprintf(stderr, "usage: lock_fairness [--tasks N] [--threads N] [--prints N] [--pollers N] [--driver FILE]\n");
        // 2 means the run could not be set up, 1 that it ran and found a problem.
        return 2;
    }
    bench::BenchHost host("capturenoesc.dll", {settings.Driver}, "sp298-fairness");
    if (!host.Ok() || !host.OpenPrinters())
        return 2;
    // Parties and pollers keep a pointer to this entry, so host must stay alive until their
    // threads have ended.
    const bench::Driver& driver = host.Drivers().front();
    const HMODULE tasks = host.TaskLibrary();
    const auto createTask = bench::ResolveExport<tasklib::control::TaskCreateFn>(tasks, tasklib::control::kTaskCreate);
    const auto joinTask = bench::ResolveExport<tasklib::control::TaskJoinFn>(tasks, tasklib::control::kTaskJoin);
    const auto getBytes = bench::ResolveExport<capture::control::GetBytesFn>(host.PortDriver(), capture::control::kGetBytes);
    if (createTask == nullptr || joinTask == nullptr || getBytes == nullptr) {
        std::fprintf(stderr, "TASKLIB32.DLL or capturenoesc.dll lacks a control this run needs\n");
        return 2;
    }

    // Sized once and never resized afterwards, because each task and thread is handed the address
    // of its element.
    std::vector<Printer> parties(static_cast<std::size_t>(settings.Tasks + settings.Threads));
    for (std::size_t i = 0; i < parties.size(); ++i) {
        // The first Tasks entries are tasks, the rest threads numbered from 0 again: with 10
        // tasks, index 12 becomes thread 'H' 2.
        const bool task = static_cast<int>(i) < settings.Tasks;
        parties[i] = Printer{&driver, task ? 'T' : 'H', task ? static_cast<int>(i) : static_cast<int>(i) - settings.Tasks,
                             {}, 0, {}};
        // Every line is built before the clock starts, by default 20 parties x 2000 lines, so
        // making them costs the measured run nothing.
        for (int n = 0; n < settings.Prints; ++n)
            parties[i].Lines.push_back(soak::MakeTagLine(parties[i].Id(n)).Input);
    }
    std::atomic<bool> stop{false};
    std::vector<Poller> pollers(static_cast<std::size_t>(settings.Pollers));
    std::vector<HANDLE> pollerThreads;
    // Pollers start before the printing parties, so the lock can already be contended at the first
    // print.
    for (Poller& poller : pollers) {
        poller = Poller{&driver, &stop, 0};
        pollerThreads.push_back(CreateThread(nullptr, 0, PollerBody, &poller, 0, nullptr));
    }

    const double start = testing_support::CounterMilliseconds();
    std::vector<std::int32_t> taskHandles;
    std::vector<HANDLE> threads;
    for (Printer& party : parties) {
        if (party.Kind == 'T')
            taskHandles.push_back(createTask(("printer task " + std::to_string(party.Number)).c_str(), TaskBody, &party));
        else
            threads.push_back(CreateThread(nullptr, 0, ThreadBody, &party, 0, nullptr));
    }
    bool joined = true;
    for (HANDLE thread : threads) {
        // The wait stands left of && so that it still happens after an earlier one has failed; the
        // other way round, later threads would be skipped.
        joined = WaitForSingleObject(thread, 20 * 60 * 1000) == WAIT_OBJECT_0 && joined;
        CloseHandle(thread);
    }
    for (std::int32_t task : taskHandles)
        joined = joinTask(task, 20 * 60 * 1000) != 0 && joined;
    // Taken before the pollers are stopped, so their winding down is not counted in the print
    // rate.
    const double elapsed = testing_support::CounterMilliseconds() - start;
    stop = true;
    long polls = 0;
    for (std::size_t i = 0; i < pollerThreads.size(); ++i) {
        // Calls is a plain long, so it is read only once its thread has ended; handles and pollers
        // were filled in the same order and share the index.
        WaitForSingleObject(pollerThreads[i], INFINITE);
        CloseHandle(pollerThreads[i]);
        polls += pollers[i].Calls;
    }

    // The first call, with no buffer, asks for the size and the second fetches the bytes. The
    // pollers must have ended by now, or another pulse could lengthen the stream between the two.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(getBytes(0, nullptr, 0)));
    getBytes(0, bytes.data(), static_cast<std::int32_t>(bytes.size()));

    int failed = 0;
    std::vector<double> taskWorst;
    std::vector<double> taskMedian;
    std::vector<double> threadWaits;
    std::printf("%s: %d tasks and %d threads x %d prints on one printer, %d pollers (%ld status/drawer calls)\n",
                settings.Driver.c_str(), settings.Tasks, settings.Threads, settings.Prints, settings.Pollers, polls);
    // For example, 20 parties x 2000 prints in 8000 ms give 5000 prints/s.
    std::printf("all done in %.0f ms: %.0f prints/s\n", elapsed,
                static_cast<double>(parties.size()) * settings.Prints / (elapsed / 1000.0));
    for (const Printer& party : parties) {
        failed += party.Failed;
        // max_element of an empty range gives its end, which must not be dereferenced; hence the
        // test here and those before the two summaries.
        const double worst = party.Waits.empty() ? 0 : *std::max_element(party.Waits.begin(), party.Waits.end());
        if (party.Kind == 'T') {
            std::printf("task %2d: worst %8.2f ms, median %6.3f ms\n", party.Number, worst, bench::Median(party.Waits));
            taskWorst.push_back(worst);
            taskMedian.push_back(bench::Median(party.Waits));
        } else {
            // Thread waits are pooled into one list, so their median is over single prints, while
            // the tasks' figure is a median of each task's median.
            threadWaits.insert(threadWaits.end(), party.Waits.begin(), party.Waits.end());
        }
    }
    if (!taskWorst.empty())
        std::printf("tasks: worst wait %.2f ms, median of the medians %.3f ms\n",
                    *std::max_element(taskWorst.begin(), taskWorst.end()), bench::Median(taskMedian));
    if (!threadWaits.empty())
        std::printf("threads: worst wait %.2f ms, median %.3f ms\n",
                    *std::max_element(threadWaits.begin(), threadWaits.end()), bench::Median(threadWaits));

    const std::vector<std::string> problems = CheckStream(bytes, parties);
    for (const std::string& problem : problems)
        std::printf("PROBLEM: %s\n", problem.c_str());
    if (!joined)
        std::printf("PROBLEM: not every party finished within 20 minutes\n");
    if (failed != 0)
        std::printf("PROBLEM: %d prints answered false\n", failed);
    // The three tests catch different things: a print may answer true and still arrive torn or out
    // of order, which only the stream check shows.
    const bool ok = problems.empty() && joined && failed == 0;
    std::printf("%s: %zu bytes checked\n", ok ? "every buffer whole, once and in order" : "FAILED", bytes.size());
    return ok ? 0 : 1;
}
