// (c) Cycles, with the process's counters (tests/leaks/ProcessCounters.h: TLS slots, handles,
// threads, committed private memory, heap bytes, images) taken after a warm-up and at the end:
// - InitPrinter/Done: the four printers opened, each printing a numbered buffer checked to the
//   byte and answering an idle status, and closed again, cycle after cycle;
// - loading and freeing: the driver with its host libraries (error library, task library, both
//   capture port drivers; the parameter library and the module registry come and go with the
//   driver) loaded, the four printers opened, printed on and closed, everything freed.
// After the warm-up, TLS slots, handles and threads must not grow at all, and committed private
// memory by less than kMaxMemoryKb in all.  No other thread of the soak runs meanwhile (the
// slot count takes every free slot for a moment).
//
// The InitPrinter/Done cycles are judged twice: with a printer on each port driver held open
// aside (the port drivers stay loaded), and with none (each port driver is loaded, registered
// with the module registry, and freed again in every cycle; the registry gives a library
// registered afresh its old record back).
#include <cstdio>
#include <string>

#include "tests/leaks/GrowthReport.h"
#include "tests/leaks/ProcessCounters.h"
#include "tests/soak/ExactPrint.h"
#include "tests/soak/NumberedPrint.h"
#include "tests/soak/Parts.h"
#include "tests/soak/StatusCheck.h"
#include "tests/soak/Stopwatch.h"

namespace soak {
namespace {

constexpr int kPrinterWarmup = 20;
constexpr int kLoadWarmup = 5;
constexpr int kMinCycles = 10;
constexpr std::int64_t kMaxMemoryKb = 256;

class Cycles {
public:
    explicit Cycles(PartContext& context) : context_(context), host_(context.Host), random_(context.Seeds.Fork()) {}

    void Run()
    {
        // The capture port drivers stay loaded over these cycles: their log of all calls must
        // not grow meanwhile.
        host_.Capture.FillCallLog();
        host_.CaptureNoEsc.FillCallLog();
        const auto openPrintClose = [this] { return OpenPrintClose(); };
        {
            const HeldPrinter capture(host_, SoakHost::kSpareDevice);
            const HeldPrinter noEscape(host_, SoakHost::kSpareNoEscDevice);
            if (!context_.Found.Check(capture.Open() && noEscape.Open(), "c", "device numbers 4 and 5 do not open"))
                return;
            Measure("InitPrinter/Done of four printers", kPrinterWarmup, context_.Seconds * 0.4, openPrintClose);
        }
        Measure("the same with no printer held aside (port drivers loaded and freed each cycle)", kPrinterWarmup,
                context_.Seconds * 0.1, openPrintClose);
        host_.Free();
        Measure("loading and freeing sp298.dll with its host libraries", kLoadWarmup, context_.Seconds * 0.5,
                [this] { return LoadPrintFree(); });
        std::string error;
        if (!host_.Load(error))
            context_.Found.Problem("c", "the libraries do not load again after the cycles: " + error);
    }

private:
    // An open printer of its own, closed when it goes.
    class HeldPrinter {
    public:
        HeldPrinter(const SoakHost& host, int device) : host_(host), handle_(host.Driver.InitPrinter(device)) {}
        ~HeldPrinter()
        {
            if (Open())
                host_.Driver.Done(handle_);
        }
        HeldPrinter(const HeldPrinter&) = delete;
        HeldPrinter& operator=(const HeldPrinter&) = delete;
        bool Open() const { return handle_ > 0; }

    private:
        const SoakHost& host_;
        std::int32_t handle_;
    };

    // Runs warm-up cycles, then cycles for the given seconds (at least kMinCycles), with the
    // counters taken in between, and judges the growth; a cycle answers false when it could not
    // be completed.
    template <class Cycle>
    void Measure(const char* name, int warmup, double seconds, Cycle cycle)
    {
        context_.Dog.Beat(name);
        for (int i = 0; i < warmup; ++i)
            if (!cycle())
                return;
        const leaks::ProcessCounters before = leaks::TakeProcessCounters();
        const Stopwatch clock;
        int cycles = 0;
        while (cycles < kMinCycles || clock.Seconds() < seconds) {
            if (!cycle())
                return;
            ++cycles;
            context_.Dog.Beat(name);
        }
        const double elapsed = clock.Seconds();
        const leaks::ProcessCounters after = leaks::TakeProcessCounters();
        const std::string unknownAfter = leaks::UnknownCounters(after);
        const std::string unknownBefore = leaks::UnknownCounters(before);
        const std::string unknown =
            unknownAfter + (unknownAfter.empty() || unknownBefore.empty() ? "" : ", ") + unknownBefore;
        if (!unknown.empty()) {
            context_.Found.Problem("c", std::string(name) + ": the system did not report " + unknown);
            return;
        }
        const leaks::Growth growth = leaks::GrowthBetween(before, after, cycles);
        char figure[256];
        std::snprintf(figure, sizeof figure, "%s: %d cycles in %.1f s (%.0f cycles/s) after %d to warm up", name, cycles,
                      elapsed, cycles / elapsed, warmup);
        context_.Found.Figure("c", figure);
        context_.Found.Figure("c", "  " + leaks::DescribeGrowthPerCycle(growth));
        const leaks::Verdict verdict = leaks::Judge(growth, kMaxMemoryKb);
        context_.Found.Check(verdict.Clean, "c", std::string(name) + ": " + verdict.Summary);
    }

    bool OpenPrintClose()
    {
        std::string error;
        if (!host_.OpenPrinters(error)) {
            context_.Found.Problem("c", error);
            host_.ClosePrinters();
            return false;
        }
        for (const SoakPrinter& printer : host_.Printers) {
            const BufferId id{'C', 0, printer.Device, cycle_};
            const std::string wrong =
                PrintExactly(host_, printer, MakeNumberedPrint(id, printer.Profile, random_, PrintMix{true, true, false}));
            context_.Found.Check(wrong.empty(), "c", "cycle " + std::to_string(cycle_) + ", printer " +
                                                         std::to_string(printer.Device) + ": " + wrong);
            std::string problem;
            context_.Found.Check(CheckStatus(host_, printer.Handle, PortState{}, 8, 0xFF, problem), "c", problem);
        }
        ++cycle_;
        host_.ClosePrinters();
        return true;
    }

    bool LoadPrintFree()
    {
        std::string error;
        if (!host_.Load(error)) {
            context_.Found.Problem("c", "cycle " + std::to_string(cycle_) + ": " + error);
            host_.Free();
            return false;
        }
        const bool printed = OpenPrintClose();
        host_.Free();
        return printed;
    }

    PartContext& context_;
    SoakHost& host_;
    Random random_;
    int cycle_ = 0;
};

}  // namespace

void RunCycles(PartContext& context)
{
    Cycles run(context);
    run.Run();
}

}  // namespace soak
