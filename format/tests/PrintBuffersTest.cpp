// The print chunk queue: order, totals, taking and copying, and the chunks as spans of one
// reused block.
#include "format/PrintBuffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using format::tPrintBuffers;

// Takes the first chunk as a text; "" when the queue is empty.
std::string TakeText(tPrintBuffers& queue, std::int32_t& mode, bool& taken)
{
    const std::uint8_t* data = nullptr;
    std::int32_t length = -1;
    taken = queue.TakeFirst(data, length, mode);
    return data != nullptr ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)) : "";
}

TEST(PrintBuffers, EmptyTextIsNotQueued)
{
    tPrintBuffers queue;
    queue.AddChunk("", 1);
    EXPECT_EQ(queue.Total(), 0);
    EXPECT_EQ(queue.ChunkCount(), 0u);
}

TEST(PrintBuffers, ChunksLeaveInTheOrderTheyCame)
{
    tPrintBuffers queue;
    queue.AddChunk("AB", 0);
    queue.AddChunk("CDE", 1);
    EXPECT_EQ(queue.Total(), 5);

    std::int32_t mode = -7;
    bool taken = false;
    EXPECT_EQ(TakeText(queue, mode, taken), "AB");
    EXPECT_TRUE(taken);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(queue.Total(), 3);
    EXPECT_EQ(TakeText(queue, mode, taken), "CDE");
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(queue.Total(), 0);

    // Empty: no bytes, the mode left as it was.
    mode = -7;
    EXPECT_EQ(TakeText(queue, mode, taken), "");
    EXPECT_FALSE(taken);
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
    ASSERT_EQ(queue.ChunkCount(), 2u);
    EXPECT_EQ(queue.Chunk(0).Text(), "AB");
    EXPECT_EQ(queue.Chunk(1).Mode, 1);
    EXPECT_EQ(queue.Total(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(queue.Bytes()), 4), "ABCD") << "the chunks lie back to back";
}

// The escape path fills and empties one queue pass after pass.
TEST(PrintBuffers, RefillAfterEmptying)
{
    tPrintBuffers queue;
    std::int32_t mode = 0;
    bool taken = false;
    queue.AddChunk("one", 0);
    EXPECT_EQ(TakeText(queue, mode, taken), "one");
    queue.AddChunk("two", 1);
    queue.AddChunk("three", 0);
    EXPECT_EQ(TakeText(queue, mode, taken), "two");
    queue.AddChunk("four", 1);
    EXPECT_EQ(queue.Total(), 9);
    ASSERT_EQ(queue.ChunkCount(), 2u);
    EXPECT_EQ(queue.Chunk(0).Text(), "three");
    EXPECT_EQ(queue.Chunk(1).Text(), "four");
}

// Open bytes become a chunk only when it closes; closing without open bytes queues nothing.
TEST(PrintBuffers, OpenBytesCloseIntoOneChunk)
{
    tPrintBuffers queue;
    queue.CloseChunk(1);
    EXPECT_EQ(queue.ChunkCount(), 0u);
    queue.Open().Append(reinterpret_cast<const std::uint8_t*>("ab"), 2);
    queue.Open().AppendByte('c');
    EXPECT_EQ(queue.Total(), 0) << "open bytes are not queued yet";
    queue.CloseChunk(1);
    queue.CloseChunk(0);
    ASSERT_EQ(queue.ChunkCount(), 1u);
    EXPECT_EQ(queue.Chunk(0).Text(), "abc");
    EXPECT_EQ(queue.Chunk(0).Mode, 1);
}

// Emptied by taking or by Clear, the queue keeps its block; ClearAndRelease gives back a large
// one.
TEST(PrintBuffers, RoomIsKeptUntilReleased)
{
    tPrintBuffers queue;
    const std::string big(100000, 'x');
    queue.AddChunk(big, 0);
    const std::int32_t capacity = queue.Open().Capacity();
    ASSERT_GT(capacity, 100000);
    std::int32_t mode = 0;
    bool taken = false;
    TakeText(queue, mode, taken);
    queue.AddChunk(big, 1);
    EXPECT_EQ(queue.Open().Capacity(), capacity) << "the room is reused once every chunk is taken";
    queue.Clear();
    EXPECT_EQ(queue.Open().Capacity(), capacity);
    queue.ClearAndRelease(1u << 20);
    EXPECT_EQ(queue.Open().Capacity(), capacity) << "below the limit the room stays";
    queue.ClearAndRelease(1000);
    EXPECT_EQ(queue.Open().Capacity(), 0);
}

}  // namespace

// Each chunk's length and mode come back as they went in, however long the chunk and whatever
// the mode.
TEST(PrintBuffers, LengthsAndModesOfEverySize)
{
    struct Case {
        std::int32_t Length;
        std::int32_t Mode;
    };
    const Case kCases[] = {{1, 0}, {1, 1}, {31, 0}, {31, 1}, {32, 0}, {32, 1}, {2047, 1}, {2048, 0},
                           {300000, 1}, {5, 7}, {40, -1}, {1, INT32_MIN}, {3, 0}, {4095, 0},
                           {4095, 1},   {4096, 1}, {4096, 0}};
    tPrintBuffers queue;
    char fill = 'a';
    for (const Case& c : kCases)
        queue.AddChunk(std::string(static_cast<std::size_t>(c.Length), fill++), c.Mode);
    ASSERT_EQ(queue.ChunkCount(), sizeof kCases / sizeof kCases[0]);
    EXPECT_EQ(queue.Chunk(9).Mode, 7);
    EXPECT_EQ(queue.Chunk(9).Text(), "jjjjj");
    fill = 'a';
    for (const Case& c : kCases) {
        const std::uint8_t* data = nullptr;
        std::int32_t length = 0;
        std::int32_t mode = 99;
        ASSERT_TRUE(queue.TakeFirst(data, length, mode));
        EXPECT_EQ(length, c.Length);
        EXPECT_EQ(mode, c.Mode);
        EXPECT_EQ(data[0], static_cast<std::uint8_t>(fill));
        EXPECT_EQ(data[length - 1], static_cast<std::uint8_t>(fill++));
    }
    EXPECT_EQ(queue.Total(), 0);
}
