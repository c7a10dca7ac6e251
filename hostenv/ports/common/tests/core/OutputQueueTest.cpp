// The output queue: capacity, wrap-around, chunks in flight, partial completions and clears.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostenv/ports/common/core/OutputQueue.h"

namespace portdriver {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the queue's byte accounting along the path of output: Append stores what fits, Take hands
// out a chunk with a ticket, and Complete, given that ticket, says how many of its bytes are gone.
// Bytes in flight still count in Size until they are completed. The sequences built here count
// upwards, so a lost, repeated or misplaced byte shows up when chunks are compared.
Bytes Sequence(std::size_t count, std::uint8_t first)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// Takes a chunk of up to max bytes and answers it with its bytes.
Bytes TakeBytes(OutputQueue& queue, std::size_t max, OutputQueue::Chunk& chunk)
{
    // The filler 0xEE occurs in none of the sequences used here, so a byte counted in Length but
    // never written would show.
    Bytes out(max, 0xEE);
    chunk = queue.Take(out.data(), max);
    out.resize(chunk.Length);
    return out;
}

TEST(OutputQueueTest, TakesWhatFitsAndKeepsOrderAcrossTheWrap)
{
    OutputQueue queue(10);
    const Bytes first = Sequence(7, 0);
    EXPECT_EQ(queue.Append(first.data(), first.size()), 7u);
    OutputQueue::Chunk chunk;
    EXPECT_EQ(TakeBytes(queue, 5, chunk), Sequence(5, 0));
    queue.Complete(chunk.Ticket, 5);
    EXPECT_EQ(queue.Size(), 2u);

    // 8 more wrap around the end of the storage; only 8 fit.
    const Bytes second = Sequence(12, 7);
    // Two bytes (5 and 6) are still queued, so 8 of the 12 fit, values 7 to 14; the next Take must
    // join both parts into 5 to 14.
    EXPECT_EQ(queue.Append(second.data(), second.size()), 8u);
    EXPECT_EQ(queue.Space(), 0u);
    EXPECT_EQ(TakeBytes(queue, 100, chunk), Sequence(10, 5));
    queue.Complete(chunk.Ticket, 10);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(OutputQueueTest, PartialWriteLeavesTheRestToBeTakenAgain)
{
    OutputQueue queue(64);
    const Bytes bytes = Sequence(20, 100);
    queue.Append(bytes.data(), bytes.size());
    OutputQueue::Chunk chunk;
    TakeBytes(queue, 16, chunk);
    EXPECT_EQ(queue.Size(), 20u) << "bytes in flight are still pending";
    EXPECT_EQ(queue.InFlight(), 16u);
    // Only 6 of the 16 bytes in flight went out: 20 - 6 leaves 14, and the next chunk starts at
    // value 100 + 6 = 106, ahead of the bytes never taken.
    queue.Complete(chunk.Ticket, 6);
    EXPECT_EQ(queue.Size(), 14u);
    EXPECT_EQ(queue.InFlight(), 0u);
    EXPECT_EQ(TakeBytes(queue, 64, chunk), Sequence(14, 106));
    // A completion that claims more than was in flight counts only the chunk.
    queue.Complete(chunk.Ticket, 1000);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(OutputQueueTest, ClearDropsEverythingAndIgnoresTheStaleCompletion)
{
    OutputQueue queue(64);
    const Bytes old = Sequence(30, 0);
    queue.Append(old.data(), old.size());
    OutputQueue::Chunk stale;
    TakeBytes(queue, 10, stale);
    // The 10 bytes in flight are part of the 30 dropped.
    EXPECT_EQ(queue.Clear(), 30u);
    EXPECT_EQ(queue.Size(), 0u);

    const Bytes fresh = Sequence(5, 200);
    queue.Append(fresh.data(), fresh.size());
    // The ticket predates the clear; if it still counted, its 10 bytes would swallow all 5 new
    // ones.
    queue.Complete(stale.Ticket, 10);
    EXPECT_EQ(queue.Size(), 5u) << "a completion from before the clear dropped new bytes";
    OutputQueue::Chunk chunk;
    EXPECT_EQ(TakeBytes(queue, 64, chunk), fresh);
}

TEST(OutputQueueTest, InPlaceChunksStopAtTheStorageEndAndCompleteAsCopiedOnes)
{
    OutputQueue queue(10);
    const Bytes first = Sequence(8, 0);
    queue.Append(first.data(), first.size());
    OutputQueue::Chunk chunk;
    TakeBytes(queue, 6, chunk);
    queue.Complete(chunk.Ticket, 6);
    const Bytes second = Sequence(6, 8);
    queue.Append(second.data(), second.size());  // 6, 7 | 8 9 at the end | 10 to 13 after the wrap

    Bytes sent;
    const std::uint8_t* data = nullptr;
    chunk = queue.TakeInPlace(data, 3);
    ASSERT_EQ(chunk.Length, 3u);
    EXPECT_EQ(queue.InFlight(), 3u);
    queue.Complete(chunk.Ticket, 1);  // one taken, two taken again
    sent.insert(sent.end(), data, data + 1);
    for (int round = 0; round < 4 && queue.Size() != 0; ++round) {
        chunk = queue.TakeInPlace(data, 100);
        sent.insert(sent.end(), data, data + chunk.Length);
        queue.Complete(chunk.Ticket, chunk.Length);
    }
    EXPECT_EQ(sent, Sequence(8, 6));
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(queue.TakeInPlace(data, 100).Length, 0u);
}

TEST(OutputQueueTest, BadArgumentsChangeNothing)
{
    OutputQueue queue(8);
    EXPECT_EQ(queue.Append(nullptr, 5), 0u);
    const Bytes bytes = Sequence(3, 1);
    queue.Append(bytes.data(), bytes.size());
    EXPECT_EQ(queue.Take(nullptr, 3).Length, 0u);
    // A refused Take must not leave bytes marked as in flight.
    EXPECT_EQ(queue.InFlight(), 0u);
    OutputQueue::Chunk chunk;
    EXPECT_TRUE(TakeBytes(queue, 0, chunk).empty());
    EXPECT_EQ(queue.Size(), 3u);
    OutputQueue empty(8);
    EXPECT_EQ(TakeBytes(empty, 8, chunk).size(), 0u);
}

}  // namespace
}  // namespace portdriver
