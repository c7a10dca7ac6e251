// The soak's command line.
#include "tests/soak/Options.h"

#include <optional>

#include "hostenv/common/DecimalText.h"

namespace soak {

// The header's extern declaration, included above, gives this const external linkage; without it
// main could not link to the text.
const char* const kUsage = "usage: soak [--seconds N] [--short] [--seed N] [--parts LETTERS from abcd]";

namespace {

// No sign, any number of decimal digits, 0 to limit.
bool ReadNumber(const char* text, unsigned long long limit, unsigned long long& value)
{
    // Null means the option was the last argument, so a missing value fails like a malformed one.
    if (text == nullptr)
        return false;
    const std::optional<unsigned long long> read = hostenv::ReadDecimal<unsigned long long>(text, 0, limit);
    if (read)
        value = *read;
    return read.has_value();
}

}  // namespace

// Fills options as it reads, so a false return can leave earlier arguments already applied; a
// repeated option overwrites its earlier value.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    bool secondsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Only peeked at here; each option that takes a value skips it with its own ++i.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long number = 0;
        if (name == "--short") {
            options.Short = true;
        } else if (name == "--seconds") {
            // ReadNumber lets 0 through, hence the second test; the upper limit keeps the cast to
            // int lossless.
            if (!ReadNumber(value, 86400, number) || number < 1) {
                error = "--seconds wants a whole number from 1 to 86400";
                return false;
            }
            options.Seconds = static_cast<int>(number);
            secondsGiven = true;
            ++i;
        } else if (name == "--seed") {
            if (!ReadNumber(value, ~0ull, number)) {
                error = "--seed wants a whole number";
                return false;
            }
            options.Seed = number;
            options.SeedGiven = true;
            ++i;
        } else if (name == "--parts") {
            // A missing value becomes empty, so one test rejects both.
            const std::string parts = value != nullptr ? value : "";
            if (parts.empty() || parts.find_first_not_of("abcd") != std::string::npos) {
                error = "--parts wants letters from abcd";
                return false;
            }
            options.Parts = parts;
            ++i;
        } else {
            error = "unknown argument " + name;
            return false;
        }
    }
    // Decided after the loop so argument order doesn't matter: "--seconds 30 --short" keeps 30.
    if (options.Short && !secondsGiven)
        options.Seconds = 12;
    return true;
}

}  // namespace soak
