// The port's output queue: bytes the host has handed over and the port has not yet sent.
// Platform-free; not thread-safe (the port guards it with its lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace portdriver {

// A fixed-capacity byte queue feeding one writer.  The writer takes a copy of the bytes at the
// front (they stay counted as pending while they are in flight), then reports how many of them
// the device took; the rest are taken again.  Clear drops everything, the bytes in flight too,
// and a completion of a chunk taken before the clear is ignored, so purged bytes never come
// back and bytes queued after the clear are never dropped by a stale completion.
class OutputQueue {
public:
    // A chunk handed to the writer: its length and the ticket to complete it with.
    struct Chunk {
        std::uint64_t Ticket = 0;
        std::size_t Length = 0;
    };

    explicit OutputQueue(std::size_t capacity);

    std::size_t Capacity() const noexcept { return storage_.size(); }
    // Bytes not yet sent, those in flight included.
    std::size_t Size() const noexcept { return size_; }
    std::size_t Space() const noexcept { return storage_.size() - size_; }
    std::size_t InFlight() const noexcept { return inFlight_; }

    // Copies as many bytes as fit; answers how many were taken.
    std::size_t Append(const std::uint8_t* data, std::size_t length);
    // Copies up to max bytes from the front into out and marks them in flight; a chunk that is
    // still in flight is handed out again from its start.  Length 0: nothing pending.
    Chunk Take(std::uint8_t* out, std::size_t max);
    // As Take, without a copy: data points at the front bytes in the storage, up to max and up
    // to the storage's end (after a wrap the rest comes with the next chunk).  For a writer that
    // may not allocate (the one at process exit); data stays valid until the next Append.
    Chunk TakeInPlace(const std::uint8_t*& data, std::size_t max);
    // The device took `written` bytes of the chunk: they leave the queue, the rest of the chunk
    // waits to be taken again.  A ticket from before the last Clear changes nothing.
    void Complete(std::uint64_t ticket, std::size_t written);
    // Drops every pending byte; answers how many were dropped.
    std::size_t Clear();

private:
    std::vector<std::uint8_t> storage_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::size_t inFlight_ = 0;
    std::uint64_t epoch_ = 1;
};

}  // namespace portdriver
