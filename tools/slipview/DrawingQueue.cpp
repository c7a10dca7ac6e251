// Drawing the virtual printer's slips in a thread of their own.
#include "tools/slipview/DrawingQueue.h"

namespace slipview {

DrawingQueue::DrawingQueue(SlipHandler draw, std::size_t maxWaitingBytes)
    : draw_(std::move(draw)), maxWaitingBytes_(maxWaitingBytes), thread_([this] { Run(); })
{
}

DrawingQueue::~DrawingQueue()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DrawingQueue::Add(const FinishedSlip& slip)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A slip larger than the bound waits for an empty queue, never for ever.
    changed_.wait(lock, [&] { return waiting_.empty() || waitingBytes_ + slip.Bytes.size() <= maxWaitingBytes_; });
    waiting_.push_back(Waiting{std::string(slip.Bytes), slip.Connection, slip.Number, slip.Transcript});
    waitingBytes_ += slip.Bytes.size();
    changed_.notify_all();
}

void DrawingQueue::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty())
            return;  // ending, and nothing left to draw
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        draw_(FinishedSlip{next.Bytes, next.Connection, next.Number, next.Transcript});
        lock.lock();
        waitingBytes_ -= next.Bytes.size();
        changed_.notify_all();
    }
}

}  // namespace slipview
