// leakprobe's command line: the accepted forms with what they set, and every wrong one with
// the words that say what to fix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/leaks/ProbeOptions.h"

using namespace leaks;

namespace {

// Puts the program's name in front, as argv has it, so the rows list only what follows it. The
// vector is taken by value because the insertion changes it. No null pointer follows the last
// argument, so the parser has to stop at argc.
ParsedProbeCommandLine Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "leakprobe");
    return ParseProbeCommandLine(static_cast<int>(args.size()), args.data());
}

// One accepted command line and the complete options it must give. Options a row does not mention
// are compared too, so the rows also pin the defaults: 100 cycles, 10 of warm-up, 64 KB of memory
// and a heap limit of 0.
struct Accepted {
    std::vector<const char*> Args;
    ProbeMode Mode;
    const char* Dll;
    std::vector<std::int32_t> Devices;
    bool Raise;
    bool Resident;
    bool TaskHost;
    int Cycles;
    int Warmup;
    std::int64_t MaxMemoryKb;
    std::int64_t MaxHeapKb = 0;
};

// The rows go to the edges of the ranges: a warm-up of 0, and 999999 against 1000000 cycles, the
// closest a warm-up may come. An argument such as -1 is a device and not an option, because digits
// follow the minus sign. The lowest device is written -2147483647 - 1 since 2147483648 by itself
// does not fit a 32-bit int.
const Accepted kAccepted[] = {
    {{"library", "faultlib32.dll"}, ProbeMode::Library, "faultlib32.dll", {}, false, false, false, 100, 10, 64},
    {{"driver", "sp298.dll", "0"}, ProbeMode::Driver, "sp298.dll", {0}, false, false, false, 100, 10, 64},
    {{"--cycles", "200", "--warmup", "0", "--max-memory-kb", "1", "driver", "C:\\pos\\sp298.dll", "7"},
     ProbeMode::Driver, "C:\\pos\\sp298.dll", {7}, false, false, false, 200, 0, 1},
    // options after the mode, --raise anywhere
    {{"driver", "sp298.dll", "3", "--raise", "--cycles", "2", "--warmup", "1"},
     ProbeMode::Driver, "sp298.dll", {3}, true, false, false, 2, 1, 64},
    // a negative device is handed to the driver, which answers it
    {{"driver", "sp298.dll", "-2147483648"},
     ProbeMode::Driver, "sp298.dll", {-2147483647 - 1}, false, false, false, 100, 10, 64},
    // several printers at once, in the order given (each on the port of its place), with the
    // host libraries kept, options between the devices
    {{"--resident", "driver", "sp298.dll", "0", "--raise", "-1", "5"},
     ProbeMode::Driver, "sp298.dll", {0, -1, 5}, true, true, false, 100, 10, 64},
    // the probe's thread a task of the kept task library
    {{"driver", "sp298.dll", "0", "1", "--task-host", "--resident"},
     ProbeMode::Driver, "sp298.dll", {0, 1}, false, true, true, 100, 10, 64},
    {{"driver", "sp298.dll", "0", "1", "2", "3", "4", "5", "6", "7", "--resident"},
     ProbeMode::Driver, "sp298.dll", {0, 1, 2, 3, 4, 5, 6, 7}, false, true, false, 100, 10, 64},
    {{"--cycles", "1000000", "--warmup", "999999", "--max-memory-kb", "1048576", "library", "x.dll"},
     ProbeMode::Library, "x.dll", {}, false, false, false, 1000000, 999999, 1048576},
    {{"--max-heap-kb", "4", "library", "x.dll"}, ProbeMode::Library, "x.dll", {}, false, false, false, 100, 10, 64, 4},
};

struct Refused {
    std::vector<const char*> Args;
    const char* Says;  // part of the message
};

// Many rows lie one step outside what kAccepted allows: nine devices where eight pass, 2147483648
// as a device, 1000001 cycles, and a warm-up equal to the cycles. The empty row reaches the parser
// with the program's name alone. "-x" after a device is refused as an option, while "one" in the
// same place is refused as a device.
const Refused kRefused[] = {
    {{}, "no mode given"},
    {{"unload", "x.dll"}, "unknown mode 'unload'"},
    {{"library"}, "library wants exactly one DLL"},
    {{"library", "a.dll", "b.dll"}, "library wants exactly one DLL"},
    {{"library", ""}, "the DLL's name is empty"},
    {{"driver", "sp298.dll"}, "driver wants DLL and at least one DEVICE"},
    {{"driver", "sp298.dll", "0", "1", "2", "3", "4", "5", "6", "7", "8"}, "driver opens at most 8 devices, not 9"},
    {{"driver", "sp298.dll", "0", "1", "0"}, "DEVICE 0 is given twice"},
    {{"driver", "sp298.dll", "zero"}, "DEVICE must be a decimal 32-bit number, not 'zero'"},
    {{"driver", "sp298.dll", "0", "one"}, "DEVICE must be a decimal 32-bit number, not 'one'"},
    {{"driver", "sp298.dll", "0", "-x"}, "unknown option -x"},
    {{"driver", "sp298.dll", "2147483648"}, "DEVICE must be a decimal 32-bit number"},
    {{"driver", "sp298.dll", "0x10"}, "DEVICE must be a decimal 32-bit number"},
    {{"--raise", "library", "x.dll"}, "--raise belongs to the driver mode"},
    {{"library", "x.dll", "--resident"}, "--resident belongs to the driver mode"},
    {{"library", "x.dll", "--task-host"}, "--task-host belongs to the driver mode"},
    {{"--task-host", "driver", "sp298.dll", "0"}, "--task-host needs --resident"},
    {{"--cycles", "0", "library", "x.dll"}, "--cycles wants a number from 1 to 1000000, not '0'"},
    {{"--cycles", "1000001", "library", "x.dll"}, "--cycles wants a number from 1 to 1000000"},
    {{"--cycles", "-5", "library", "x.dll"}, "--cycles wants a number from 1 to 1000000, not '-5'"},
    {{"--cycles", "", "library", "x.dll"}, "--cycles wants a number"},
    {{"library", "x.dll", "--cycles"}, "--cycles needs a number"},
    {{"--warmup", "10", "--cycles", "10", "library", "x.dll"}, "--warmup (10) must be below --cycles (10)"},
    {{"--max-memory-kb", "0", "library", "x.dll"}, "--max-memory-kb wants a number from 1 to 1048576, not '0'"},
    {{"--verbose", "library", "x.dll"}, "unknown option --verbose"},
};

}  // namespace

TEST(ProbeOptions, AcceptedCommandLines)
{
    for (const Accepted& row : kAccepted) {
        std::string line;
        for (const char* arg : row.Args)
            line += std::string(arg) + " ";
        // The trace shows the joined command line, since the rows have no name of their own.
        SCOPED_TRACE(line);
        const ParsedProbeCommandLine parsed = Parse(row.Args);
        // The check is an ASSERT because the options mean nothing when the parse was refused. It
        // ends the whole test, so the rows after a failing one are not tried.
        ASSERT_TRUE(parsed.Run) << parsed.Err;
        EXPECT_EQ(parsed.ExitCode, kProbeClean);
        EXPECT_TRUE(parsed.Err.empty());
        EXPECT_EQ(parsed.Options.Mode, row.Mode);
        EXPECT_EQ(parsed.Options.Dll, row.Dll);
        EXPECT_EQ(parsed.Options.Devices, row.Devices);
        EXPECT_EQ(parsed.Options.Raise, row.Raise);
        EXPECT_EQ(parsed.Options.Resident, row.Resident);
        EXPECT_EQ(parsed.Options.TaskHost, row.TaskHost);
        EXPECT_EQ(parsed.Options.Cycles, row.Cycles);
        EXPECT_EQ(parsed.Options.Warmup, row.Warmup);
        EXPECT_EQ(parsed.Options.MaxMemoryKb, row.MaxMemoryKb);
        EXPECT_EQ(parsed.Options.MaxHeapKb, row.MaxHeapKb);
    }
}

TEST(ProbeOptions, WrongCommandLinesSayWhatToFixAndShowTheUsage)
{
    // These checks are all EXPECTs, so a failing row does not keep the later ones from being
    // tried.
    for (const Refused& row : kRefused) {
        std::string line;
        for (const char* arg : row.Args)
            line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        const ParsedProbeCommandLine parsed = Parse(row.Args);
        EXPECT_FALSE(parsed.Run);
        EXPECT_EQ(parsed.ExitCode, kProbeError);
        EXPECT_NE(parsed.Err.find(row.Says), std::string::npos) << parsed.Err;
        // The whole usage text has to be in Err along with the message, and Out has to stay empty,
        // so a refusal puts nothing into the text meant for normal output.
        EXPECT_NE(parsed.Err.find(ProbeUsage()), std::string::npos);
        EXPECT_TRUE(parsed.Out.empty());
    }
}

TEST(ProbeOptions, HelpPrintsTheUsageAndExitsZero)
{
    for (const char* help : {"--help", "-h"}) {
        // "library" without a DLL is refused in kRefused, so this also shows that a request for
        // help wins over an otherwise incomplete command line.
        const ParsedProbeCommandLine parsed = Parse({"library", help});
        EXPECT_FALSE(parsed.Run);
        EXPECT_EQ(parsed.ExitCode, kProbeClean);
        // The comparison is for equality, not for a part: help gives the usage and nothing else,
        // in Out instead of Err.
        EXPECT_EQ(parsed.Out, ProbeUsage());
        EXPECT_TRUE(parsed.Err.empty());
    }
}
