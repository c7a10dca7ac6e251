// The print input: read whole, or refused by its size before it is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/slipctl/InputFile.h"

namespace {

// Checks slipctl::ReadInput on real files at its limit, one byte above it, and on a path that does
// not exist. TempFile puts the running test's name in its path, so tests do not share a file, and
// removes the file when it goes out of scope.
struct TempFile {
    std::string Path;
    explicit TempFile(const std::string& content)
    {
        Path = ::testing::TempDir() + "slipctl-input-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
        // The stream is a temporary, closed at the end of this statement, so the content is
        // written out before ReadInput opens the file.
        std::ofstream(Path, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(Path.c_str()); }
};

}  // namespace

TEST(InputFile, ReadsTheWholeFileUpToTheLimit)
{
    const std::string content(100000, 'x');
    TempFile file(content);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(slipctl::ReadInput(file.Path, 100000, &bytes, &error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
}

TEST(InputFile, ALargerFileIsRefusedWithItsSizeAndTheLimit)
{
    TempFile file(std::string(100001, 'x'));
    // Starts filled, to show that a refusal empties it.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    std::string error;
    EXPECT_FALSE(slipctl::ReadInput(file.Path, 100000, &bytes, &error));
    EXPECT_NE(error.find("holds 100001 bytes; slipctl prints at most 100000 bytes"), std::string::npos) << error;
    EXPECT_TRUE(bytes.empty());
}

TEST(InputFile, AMissingFileSaysWhich)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(slipctl::ReadInput("no-such-slip.bin", slipctl::kMaxPrintBytes, &bytes, &error));
    EXPECT_EQ(error, "cannot open no-such-slip.bin");
}
