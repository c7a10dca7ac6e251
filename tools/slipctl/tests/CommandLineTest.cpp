// The command line of slipctl: commands, options, help and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/slipctl/CommandLine.h"
#include "tools/slipctl/ExitCodes.h"

using slipctl::Command;

namespace {

slipctl::ParsedCommandLine Parse(std::vector<const char*> words)
{
    words.insert(words.begin(), "slipctl");
    return slipctl::ParseCommandLine(static_cast<int>(words.size()), words.data());
}

}  // namespace

TEST(CommandLine, CommandsAndOptions)
{
    struct Row { std::vector<const char*> Words; Command Action; int Device; const char* Driver; const char* File; bool Text; };
    const Row rows[] = {
        {{"status"}, Command::Status, 0, "sp298.dll", "", false},
        {{"--device", "3", "cancel"}, Command::Cancel, 3, "sp298.dll", "", false},
        {{"--driver", "C:\\pos\\sp298.dll", "drawer"}, Command::Drawer, 0, "C:\\pos\\sp298.dll", "", false},
        {{"--device=2", "version"}, Command::Version, 2, "sp298.dll", "", false},
        {{"print", "slip.bin"}, Command::Print, 0, "sp298.dll", "slip.bin", false},
        {{"print", "--text", "-"}, Command::Print, 0, "sp298.dll", "-", true},
        {{"print", "slip.txt", "--text"}, Command::Print, 0, "sp298.dll", "slip.txt", true},
    };
    for (const Row& row : rows) {
        const auto parsed = Parse(row.Words);
        SCOPED_TRACE(row.Words.back());
        ASSERT_TRUE(parsed.Run) << parsed.Err;
        EXPECT_EQ(parsed.Opts.Action, row.Action);
        EXPECT_EQ(parsed.Opts.Device, row.Device);
        EXPECT_EQ(parsed.Opts.Driver, row.Driver);
        EXPECT_EQ(parsed.Opts.File, row.File);
        EXPECT_EQ(parsed.Opts.Text, row.Text);
    }
}

TEST(CommandLine, HelpGoesToStandardOutputWithExitCodeZero)
{
    for (const auto& words : {std::vector<const char*>{"--help"}, std::vector<const char*>{"print", "--help"}}) {
        const auto parsed = Parse(words);
        EXPECT_FALSE(parsed.Run);
        EXPECT_EQ(parsed.ExitCode, slipctl::kExitOk);
        EXPECT_NE(parsed.Out.find("print"), std::string::npos) << parsed.Out;
    }
    EXPECT_NE(Parse({"--help"}).Out.find("Exit codes"), std::string::npos);
}

TEST(CommandLine, WrongCommandLinesAreUsageErrors)
{
    const std::vector<std::vector<const char*>> rows = {
        {}, {"feed"}, {"print"}, {"status", "extra"}, {"--device", "x", "status"}, {"--colour", "status"},
        {"status", "drawer"}, {"--device"},
    };
    for (const auto& words : rows) {
        const auto parsed = Parse(words);
        EXPECT_FALSE(parsed.Run) << (words.empty() ? "(nothing)" : words.front());
        EXPECT_EQ(parsed.ExitCode, slipctl::kExitUsage);
        EXPECT_NE(parsed.Err.find("slipctl [--device N]"), std::string::npos) << parsed.Err;
    }
}
