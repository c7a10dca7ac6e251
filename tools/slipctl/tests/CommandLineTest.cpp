// The command line of slipctl: commands, options, help and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/slipctl/CommandLine.h"
#include "tools/slipctl/CommandTable.h"
#include "tools/slipctl/ExitCodes.h"

using slipctl::Command;

namespace {

// Feeds word lists to slipctl::ParseCommandLine and checks the answer as plain data. Parse puts
// the program name in front and passes the words on as a count and an array, so the rows hold just
// what a user types after slipctl. The tests follow the outcomes of a parse: Run true with Opts
// filled in, Run false with kExitOk and help in Out, and Run false with kExitUsage and the usage
// text in Err.
slipctl::ParsedCommandLine Parse(std::vector<const char*> words)
{
    // The vector came by value, so the insertion leaves the caller's row as it was. The array has
    // no closing null pointer as main's argv has: the count passed below is its only bound.
    words.insert(words.begin(), "slipctl");
    return slipctl::ParseCommandLine(static_cast<int>(words.size()), words.data());
}

}  // namespace

TEST(CommandLine, CommandsAndOptions)
{
    // One accepted command line and the options it must give. A row that leaves an option out
    // expects its default: device 0, driver sp298.dll, empty Config and File, and Wait -1, which
    // keeps "no --wait given" apart from --wait=0.
    struct Row {
        std::vector<const char*> Words;
        Command Action;
        int Device;
        const char* Driver;
        const char* Config;
        const char* File;
        bool Text;
        int Wait;
    };
    // Options may stand before or after the command and its file, and take their value as the next
    // word or after "=".
    const Row rows[] = {
        {{"status"}, Command::Status, 0, "sp298.dll", "", "", false, -1},
        {{"--device", "3", "cancel"}, Command::Cancel, 3, "sp298.dll", "", "", false, -1},
        {{"--device", "255", "drawer"}, Command::Drawer, 255, "sp298.dll", "", "", false, -1},
        {{"--driver", "C:\\pos\\sp298.dll", "drawer"}, Command::Drawer, 0, "C:\\pos\\sp298.dll", "", "", false, -1},
        {{"--device=2", "version"}, Command::Version, 2, "sp298.dll", "", "", false, -1},
        {{"--config", "my.ini", "status"}, Command::Status, 0, "sp298.dll", "my.ini", "", false, -1},
        {{"print", "slip.bin"}, Command::Print, 0, "sp298.dll", "", "slip.bin", false, -1},
        {{"print", "--text", "-"}, Command::Print, 0, "sp298.dll", "", "-", true, -1},
        {{"print", "slip.txt", "--text", "--wait", "5"}, Command::Print, 0, "sp298.dll", "", "slip.txt", true, 5},
        {{"print", "--wait=0", "slip.bin"}, Command::Print, 0, "sp298.dll", "", "slip.bin", false, 0},
        // An absolute path under Wine is a file, not a Windows-style option.
        {{"print", "--text", "/home/me/slip.txt"}, Command::Print, 0, "sp298.dll", "", "/home/me/slip.txt", true, -1},
        {{"--config", "/etc/pos/cfgstore.ini", "print", "/x"}, Command::Print, 0, "sp298.dll", "/etc/pos/cfgstore.ini",
         "/x", false, -1},
        // "--" ends the options: a file that looks like one.
        {{"print", "--", "--text"}, Command::Print, 0, "sp298.dll", "", "--text", false, -1},
        {{"print", "--text", "--", "-slip.txt"}, Command::Print, 0, "sp298.dll", "", "-slip.txt", true, -1},
        {{"check"}, Command::Check, 0, "sp298.dll", "", "", false, -1},
        {{"check", "/pos/cfgstore.ini"}, Command::Check, 0, "sp298.dll", "", "/pos/cfgstore.ini", false, -1},
    };
    for (const Row& row : rows) {
        const auto parsed = Parse(row.Words);
        std::string words;
        for (const char* w : row.Words)
            words += std::string(w) + " ";
        // Lasts to the end of this pass of the loop, so a failure of any check below shows the
        // command line it belongs to.
        SCOPED_TRACE(words);
        // The options are compared only after an accepted parse; a refused row ends the test here
        // and shows the parser's message.
        ASSERT_TRUE(parsed.Run) << parsed.Err;
        EXPECT_EQ(parsed.Opts.Action, row.Action);
        EXPECT_EQ(parsed.Opts.Device, row.Device);
        EXPECT_EQ(parsed.Opts.Driver, row.Driver);
        EXPECT_EQ(parsed.Opts.Config, row.Config);
        EXPECT_EQ(parsed.Opts.File, row.File);
        EXPECT_EQ(parsed.Opts.Text, row.Text);
        EXPECT_EQ(parsed.Opts.WaitSeconds, row.Wait);
    }
}

TEST(CommandLine, HelpGoesToStandardOutputWithExitCodeZero)
{
    // Help wins over what a command still lacks: print without a file is a usage error in the last
    // test, but print --help is not.
    for (const auto& words : {std::vector<const char*>{"--help"}, std::vector<const char*>{"print", "--help"},
                              std::vector<const char*>{"help"}}) {
        const auto parsed = Parse(words);
        EXPECT_FALSE(parsed.Run);
        EXPECT_EQ(parsed.ExitCode, slipctl::kExitOk);
        EXPECT_NE(parsed.Out.find("print"), std::string::npos) << parsed.Out;
    }
    EXPECT_NE(Parse({"--help"}).Out.find("Exit codes"), std::string::npos);
    EXPECT_NE(Parse({"print", "--help"}).Out.find("--wait"), std::string::npos);
    const auto commands = Parse({"help", "commands"});
    EXPECT_FALSE(commands.Run);
    EXPECT_EQ(commands.ExitCode, slipctl::kExitOk);
    // Compared whole, so the table must come without a line before or after it.
    EXPECT_EQ(commands.Out, slipctl::CommandTableText());
}

TEST(CommandLine, WrongCommandLinesAreUsageErrors)
{
    // Several rows sit just past a limit: 256 follows the accepted device 255, and --wait 86401 is
    // one second more than a day. The empty row is slipctl called with no words.
    const std::vector<std::vector<const char*>> rows = {
        {}, {"feed"}, {"print"}, {"status", "extra"}, {"--device", "x", "status"}, {"--colour", "status"},
        {"status", "drawer"}, {"--device"},
        {"--device", "256", "status"},       // only 0 to 255 are device numbers
        {"--device", "-1", "status"},
        {"print", "--wait", "-1", "a.bin"},
        {"print", "--wait", "86401", "a.bin"},
        {"print", "--wait", "soon", "a.bin"},
        {"help", "colours"},
        {"check", "a.ini", "b.ini"},
        {"/device", "3", "status"},           // no Windows-style options
    };
    for (const auto& words : rows) {
        const auto parsed = Parse(words);
        std::string joined;
        for (const char* w : words)
            joined += std::string(w) + " ";
        EXPECT_FALSE(parsed.Run) << joined;
        EXPECT_EQ(parsed.ExitCode, slipctl::kExitUsage) << joined;
        // Whatever the mistake, the error text must also hold the usage line.
        EXPECT_NE(parsed.Err.find("slipctl [--device N]"), std::string::npos) << joined << parsed.Err;
    }
}
