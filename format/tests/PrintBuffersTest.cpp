// The print chunk queue: order, totals, taking and copying.
#include "format/PrintBuffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using format::tPrintBuffers;

TEST(PrintBuffers, EmptyTextIsNotQueued)
{
    tPrintBuffers queue;
    queue.AddChunk("", 1);
    EXPECT_EQ(queue.Total(), 0);
    EXPECT_EQ(queue.Chunks().size(), 0u);
}

TEST(PrintBuffers, ChunksLeaveInTheOrderTheyCame)
{
    tPrintBuffers queue;
    queue.AddChunk("AB", 0);
    queue.AddChunk("CDE", 1);
    EXPECT_EQ(queue.Total(), 5);

    std::string text;
    std::int32_t mode = -7;
    ASSERT_TRUE(queue.TakeFirst(text, mode));
    EXPECT_EQ(text, "AB");
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(queue.Total(), 3);
    ASSERT_TRUE(queue.TakeFirst(text, mode));
    EXPECT_EQ(text, "CDE");
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(queue.Total(), 0);

    // Empty: the text is emptied, the mode left as it was.
    text = "marker";
    mode = -7;
    EXPECT_FALSE(queue.TakeFirst(text, mode));
    EXPECT_EQ(text, "");
    EXPECT_EQ(mode, -7);
}

TEST(PrintBuffers, CopyToWritesAllChunksAndKeepsThem)
{
    tPrintBuffers queue;
    queue.AddChunk("AB", 0);
    queue.AddChunk("CD", 1);
    std::string out(6, '#');
    queue.CopyTo(reinterpret_cast<std::uint8_t*>(&out[0]));
    EXPECT_EQ(out, "ABCD##");
    ASSERT_EQ(queue.Chunks().size(), 2u);
    EXPECT_EQ(queue.Chunks()[0].Text, "AB");
    EXPECT_EQ(queue.Chunks()[1].Mode, 1);
    EXPECT_EQ(queue.Total(), 4);
}

// The escape path fills and empties one queue pass after pass.
TEST(PrintBuffers, RefillAfterEmptying)
{
    tPrintBuffers queue;
    std::string text;
    std::int32_t mode = 0;
    queue.AddChunk("one", 0);
    ASSERT_TRUE(queue.TakeFirst(text, mode));
    queue.AddChunk("two", 1);
    queue.AddChunk("three", 0);
    ASSERT_TRUE(queue.TakeFirst(text, mode));
    EXPECT_EQ(text, "two");
    queue.AddChunk("four", 1);
    EXPECT_EQ(queue.Total(), 9);
    ASSERT_EQ(queue.Chunks().size(), 2u);
    EXPECT_EQ(queue.Chunks()[0].Text, "three");
    EXPECT_EQ(queue.Chunks()[1].Text, "four");
}

}  // namespace
