// The command line and the bounded input reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/InputReader.h"

using namespace slipview;

namespace {

TEST(CommandLine, ReadsEachForm)
{
    struct Row {
        std::vector<std::string> Args;
        bool Ok;
        bool Transcript;
        const char* Png;
        const char* Input;
    };
    const Row rows[] = {
        {{}, true, true, "", "-"},
        {{"cap.bin"}, true, true, "", "cap.bin"},
        {{"--png", "out.png", "cap.bin"}, true, false, "out.png", "cap.bin"},
        {{"--png=out.png", "--transcript", "-"}, true, true, "out.png", "-"},
        {{"--", "--png"}, true, true, "", "--png"},
        {{"--png"}, false, false, "", ""},        // no file name
        {{"--png="}, false, false, "", ""},       // empty file name
        {{"--bogus"}, false, false, "", ""},      // unknown option
        {{"a.bin", "b.bin"}, false, false, "", ""},  // two inputs
    };
    for (const Row& r : rows) {
        Options o;
        std::string error;
        const bool ok = ParseCommandLine(r.Args, o, error);
        ASSERT_EQ(ok, r.Ok) << testing::PrintToString(r.Args) << " " << error;
        if (!ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.Transcript, r.Transcript) << testing::PrintToString(r.Args);
        EXPECT_EQ(o.PngPath, r.Png) << testing::PrintToString(r.Args);
        EXPECT_EQ(o.Input, r.Input) << testing::PrintToString(r.Args);
    }
}

TEST(CommandLine, SaysItReadsStandardInputOnlyWhenItWouldWaitSilently)
{
    struct Row { std::vector<std::string> Args; bool Terminal; bool Notice; };
    const Row rows[] = {
        {{}, true, true},                       // a person typed just "slipview"
        {{"--png", "out.png"}, true, true},
        {{}, false, false},                     // a pipe: the bytes are on their way
        {{"-"}, true, false},                   // standard input asked for by name
        {{"cap.bin"}, true, false},
        {{"--help"}, true, false},
    };
    for (const Row& r : rows) {
        Options o;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(r.Args, o, error)) << error;
        const std::string notice = StandardInputNotice(o, r.Terminal);
        EXPECT_EQ(!notice.empty(), r.Notice) << testing::PrintToString(r.Args) << " terminal " << r.Terminal;
        if (r.Notice) {
            EXPECT_NE(notice.find("reading the printer's bytes from standard input"), std::string::npos) << notice;
        }
    }
}

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

TEST(InputReader, ReadsUpToTheLimitAndRefusesMore)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{70000}, std::size_t{70001}}) {
        std::unique_ptr<std::FILE, FileClose> f(std::tmpfile());
        ASSERT_TRUE(f);
        const std::string content(size, 'x');
        std::fwrite(content.data(), 1, content.size(), f.get());
        std::rewind(f.get());
        std::string bytes, error;
        const bool ok = ReadStream(f.get(), "test", 70000, bytes, error);
        EXPECT_EQ(ok, size <= 70000) << size;
        EXPECT_EQ(bytes.size(), ok ? size : 0u) << size;
        if (!ok) {
            EXPECT_NE(error.find("more than 70000 bytes"), std::string::npos) << error;
        }
    }
}

TEST(InputReader, NamesAMissingFile)
{
    std::string bytes, error;
    EXPECT_FALSE(ReadInput("no-such-dir/no-such-file.bin", 10, bytes, error));
    EXPECT_NE(error.find("no-such-file.bin"), std::string::npos) << error;
}

}  // namespace
