// The port's output queue.  Platform-free.
#include "hostenv/ports/common/core/OutputQueue.h"

#include <algorithm>
#include <cstring>

namespace portdriver {

// Keeps pending bytes in a ring: head_ is the oldest byte and size_ the count, so the write
// position is derived from both. Take copies without moving head_; only Complete advances it, and
// Clear raises epoch_ so that older tickets no longer match.
OutputQueue::OutputQueue(std::size_t capacity) : storage_(capacity) {}

std::size_t OutputQueue::Append(const std::uint8_t* data, std::size_t length)
{
    if (data == nullptr)
        return 0;
    const std::size_t n = std::min(length, Space());
    const std::size_t capacity = storage_.size();
    // Dividing by 1 avoids a modulo by zero when the capacity is 0; n is then 0 and the loop does
    // not run.
    std::size_t tail = (head_ + size_) % (capacity == 0 ? 1 : capacity);
    std::size_t done = 0;
    // At most two runs: with capacity 8 and tail 6, four bytes go to 6-7 and then 0-1.
    while (done < n) {
        const std::size_t run = std::min(n - done, capacity - tail);
        std::memcpy(storage_.data() + tail, data + done, run);
        done += run;
        tail = (tail + run) % capacity;
    }
    size_ += n;
    return n;
}

OutputQueue::Chunk OutputQueue::Take(std::uint8_t* out, std::size_t max)
{
    Chunk chunk;
    if (out == nullptr)
        return chunk;
    const std::size_t n = std::min(max, size_);
    const std::size_t capacity = storage_.size();
    std::size_t at = head_;
    std::size_t done = 0;
    while (done < n) {
        const std::size_t run = std::min(n - done, capacity - at);
        std::memcpy(out + done, storage_.data() + at, run);
        done += run;
        at = (at + run) % capacity;
    }
    inFlight_ = n;
    chunk.Ticket = epoch_;
    chunk.Length = n;
    return chunk;
}

OutputQueue::Chunk OutputQueue::TakeInPlace(const std::uint8_t*& data, std::size_t max)
{
    const std::size_t n = std::min({max, size_, storage_.size() - head_});
    data = storage_.data() + head_;
    inFlight_ = n;
    Chunk chunk;
    chunk.Ticket = epoch_;
    chunk.Length = n;
    return chunk;
}

void OutputQueue::Complete(std::uint64_t ticket, std::size_t written)
{
    if (ticket != epoch_)
        return;
    const std::size_t n = std::min(written, inFlight_);
    if (n != 0)
        head_ = (head_ + n) % storage_.size();
    size_ -= n;
    inFlight_ = 0;
}

std::size_t OutputQueue::Clear()
{
    const std::size_t dropped = size_;
    head_ = 0;
    size_ = 0;
    inFlight_ = 0;
    ++epoch_;
    return dropped;
}

}  // namespace portdriver
