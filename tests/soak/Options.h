// The soak's command line:
//   soak [--seconds N] [--short] [--seed N] [--parts LETTERS]
//   --seconds N   time for the timed parts, about N seconds in all (default 60; 1 to 86400)
//   --short       the suite's short run: 12 seconds and smaller counts, unless --seconds says
//   --seed N      the seed of the buffers and printer states (default: from the clock)
//   --parts abcd  the parts to run, in that order (default all four)
#pragma once

#include <cstdint>
#include <string>

namespace soak {

struct Options {
    int Seconds = 60;
    bool Short = false;
    std::uint64_t Seed = 0;
    bool SeedGiven = false;
    std::string Parts = "abcd";

    bool Runs(char part) const { return Parts.find(part) != std::string::npos; }
    // Scales a count of the long run down for the short one.
    int Count(int full, int shortRun) const { return Short ? shortRun : full; }
};

// False with error saying what is wrong.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

extern const char* const kUsage;

}  // namespace soak
