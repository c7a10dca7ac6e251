// soak: a reliability run of sp298.dll with the stand-in host libraries under one host
// process, in four parts (Parts.h): many parties on several printers, failing writes and
// printer states switched in rounds, start/stop and load/unload cycles, hostile input.  It
// prints each problem as it finds it, then the figures and the verdict.
//
// Exit code: 0 every check held; 1 a check failed; 2 the command line or the libraries are
// wrong; 3 a party hung (Watchdog.h).
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/soak/Findings.h"
#include "tests/soak/Options.h"
#include "tests/soak/Parts.h"
#include "tests/soak/SoakHost.h"
#include "tests/soak/Stopwatch.h"
#include "tests/soak/Watchdog.h"

namespace {

struct PartEntry {
    char Letter;
    const char* Title;
    double Share;  // of the run's time; 0 for a part that is not timed
    void (*Run)(soak::PartContext&);
};

const PartEntry kParts[] = {
    {'a', "many parties on one printer and on four", 0.35, soak::RunManyParties},
    {'b', "failing writes and printer states, in announced rounds", 0.35, soak::RunFailingPorts},
    {'c', "InitPrinter/Done and load/unload cycles", 0.2, soak::RunCycles},
    {'d', "hostile input", 0, soak::RunHostileInput},
};

// The longest a part may go without a sign of progress.
constexpr DWORD kWatchdogMs = 120000;

}  // namespace

int main(int argc, char** argv)
{
    soak::Options options;
    std::string error;
    if (!soak::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "soak: %s\n%s\n", error.c_str(), soak::kUsage);
        return 2;
    }
    if (!options.SeedGiven) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        options.Seed = static_cast<std::uint64_t>(now.QuadPart) ^ GetCurrentProcessId();
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 4096);
    std::printf("soak of sp298.dll: parts %s, about %d s%s, seed %llu (repeat with --seed %llu)\n",
                options.Parts.c_str(), options.Seconds, options.Short ? " (short run)" : "",
                static_cast<unsigned long long>(options.Seed), static_cast<unsigned long long>(options.Seed));

    soak::SoakHost host;
    if (!host.Prepare(error) || !host.Load(error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 2;
    }
    soak::Findings findings(stdout);
    soak::Watchdog watchdog(host, findings, kWatchdogMs);
    soak::Random seeds(options.Seed);
    double shares = 0;
    for (const PartEntry& part : kParts)
        shares += options.Runs(part.Letter) ? part.Share : 0;
    for (char letter : options.Parts)
        for (const PartEntry& part : kParts) {
            if (part.Letter != letter)
                continue;
            const double seconds = shares > 0 ? options.Seconds * part.Share / shares : 0;
            std::printf("(%c) %s\n", part.Letter, part.Title);
            if (!host.Loaded()) {
                findings.Problem(std::string(1, part.Letter), "not run: the libraries are not loaded");
                continue;
            }
            const soak::Stopwatch clock;
            soak::PartContext context{host, options, findings, watchdog, seeds, seconds};
            part.Run(context);
            std::printf("(%c) done in %.1f s\n", part.Letter, clock.Seconds());
        }
    host.Free();
    findings.PrintSummary();
    return findings.Problems() == 0 ? 0 : 1;
}
