// Parsing of leakprobe's command line.
#include "tests/leaks/ProbeOptions.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "hostenv/common/DecimalText.h"

namespace leaks {

namespace {

// A decimal number within [low, high], with a leading '-' only when low is negative.
bool ParseNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t* value)
{
    const std::optional<std::int64_t> read = hostenv::ReadDecimal<std::int64_t>(text, low, high, {low < 0, false, 10});
    if (read)
        *value = *read;
    return read.has_value();
}

// Run keeps its default of false, which makes main print Err and leave with ExitCode instead of
// probing.
ParsedProbeCommandLine Wrong(const std::string& what)
{
    ParsedProbeCommandLine parsed;
    parsed.ExitCode = kProbeError;
    parsed.Err = "leakprobe: " + what + "\n" + ProbeUsage();
    return parsed;
}

}  // namespace

std::string ProbeUsage()
{
    return "usage: leakprobe [--cycles N] [--warmup W] [--max-memory-kb K] [--max-heap-kb H] [--raise]\n"
           "                 [--resident [--task-host]] driver DLL DEVICE...\n"
           "       leakprobe [--cycles N] [--warmup W] [--max-memory-kb K] library DLL\n"
           "  driver DLL DEVICE...\n"
           "                     each cycle loads DLL, opens each DEVICE (at most 8, none twice) on\n"
           "                     its port of the capture port driver (the first on port 0, the next\n"
           "                     on 1, ...), prints a slip on each, reads the status, opens the\n"
           "                     drawer, asks for the status of a handle no printer has, closes the\n"
           "                     printers and frees DLL\n"
           "  library DLL        each cycle loads DLL and frees it\n"
           "  --cycles N         cycles in all, warm-up included (default 100)\n"
           "  --warmup W         cycles before the measured ones (default 10)\n"
           "  --max-memory-kb K  committed private memory may grow by less than K KB in all after\n"
           "                     the warm-up (default 64)\n"
           "  --max-heap-kb H    the blocks of the process heap may grow by less than H KB in all\n"
           "                     after the warm-up (default: not judged); byte for byte, where the\n"
           "                     committed memory moves in 64 KB steps\n"
           "  --raise            driver: the error library raises the invalid handle's report, so the\n"
           "                     driver leaves GetStatus with its structured exception\n"
           "  --resident         driver: faultlib32.dll, TASKLIB32.DLL, CFGSTORE.DLL and MODREG.DLL are\n"
           "                     loaded once before the first cycle and kept, as a host keeps them\n"
           "  --task-host        driver, with --resident: the probe's thread is a task of the task\n"
           "                     library, and each cycle it asks for the first printer's status while\n"
           "                     another thread prints a long buffer on it\n"
           "exit codes: 0 nothing grew, 1 a counter grew, 2 wrong command line or a failed load or call\n";
}

ParsedProbeCommandLine ParseProbeCommandLine(int argc, const char* const* argv)
{
    ParsedProbeCommandLine parsed;
    ProbeOptions& options = parsed.Options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "--help" || arg == "-h") {
            parsed.ExitCode = kProbeClean;
            parsed.Out = ProbeUsage();
            return parsed;
        }
        if (arg == "--raise") {
            options.Raise = true;
            continue;
        }
        if (arg == "--resident") {
            options.Resident = true;
            continue;
        }
        if (arg == "--task-host") {
            options.TaskHost = true;
            continue;
        }
        if (arg == "--cycles" || arg == "--warmup" || arg == "--max-memory-kb" || arg == "--max-heap-kb") {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return Wrong(arg + " needs a number");
            const std::string text = argv[++i];
            std::int64_t value = 0;
            if (arg == "--cycles") {
                if (!ParseNumber(text, 1, 1000000, &value))
                    return Wrong("--cycles wants a number from 1 to 1000000, not '" + text + "'");
                options.Cycles = static_cast<int>(value);
            } else if (arg == "--warmup") {
                if (!ParseNumber(text, 0, 1000000, &value))
                    return Wrong("--warmup wants a number from 0 to 1000000, not '" + text + "'");
                options.Warmup = static_cast<int>(value);
            } else {
                if (!ParseNumber(text, 1, 1048576, &value))
                    return Wrong(arg + " wants a number from 1 to 1048576, not '" + text + "'");
                (arg == "--max-memory-kb" ? options.MaxMemoryKb : options.MaxHeapKb) = value;
            }
            continue;
        }
        // A negative DEVICE is an argument (the driver's answer to it is part of the probe), not an option.
        const bool deviceSlot = positional.size() >= 2 && positional[0] == "driver";
        const bool negativeNumber = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
        if (arg.size() > 1 && arg[0] == '-' && !(deviceSlot && negativeNumber))
            return Wrong("unknown option " + arg);
        positional.push_back(arg);
    }

    if (positional.empty())
        return Wrong("no mode given (driver or library)");
    const std::string& mode = positional[0];
    if (mode == "driver") {
        if (positional.size() < 3)
            return Wrong("driver wants DLL and at least one DEVICE");
        if (positional.size() - 2 > kMaxProbeDevices)
            return Wrong("driver opens at most " + std::to_string(kMaxProbeDevices) + " devices, not " +
                         std::to_string(positional.size() - 2));
        for (std::size_t i = 2; i < positional.size(); ++i) {
            std::int64_t device = 0;
            if (!ParseNumber(positional[i], std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), &device))
                return Wrong("DEVICE must be a decimal 32-bit number, not '" + positional[i] + "'");
            const auto number = static_cast<std::int32_t>(device);
            if (std::find(options.Devices.begin(), options.Devices.end(), number) != options.Devices.end())
                return Wrong("DEVICE " + positional[i] + " is given twice");
            options.Devices.push_back(number);
        }
        if (options.TaskHost && !options.Resident)
            return Wrong("--task-host needs --resident (the probe's thread becomes a task of the task library it "
                         "keeps)");
        options.Mode = ProbeMode::Driver;
    } else if (mode == "library") {
        if (positional.size() != 2)
            return Wrong("library wants exactly one DLL");
        if (options.Raise || options.Resident || options.TaskHost)
            return Wrong(std::string(options.Raise ? "--raise" : options.Resident ? "--resident" : "--task-host") +
                         " belongs to the driver mode");
        options.Mode = ProbeMode::Library;
    } else {
        return Wrong("unknown mode '" + mode + "' (driver or library)");
    }
    options.Dll = positional[1];
    if (options.Dll.empty())
        return Wrong("the DLL's name is empty");
    if (options.Warmup >= options.Cycles)
        return Wrong("--warmup (" + std::to_string(options.Warmup) + ") must be below --cycles (" +
                     std::to_string(options.Cycles) + "): no cycle would be measured");
    parsed.Run = true;
    parsed.ExitCode = kProbeClean;
    return parsed;
}

}  // namespace leaks
