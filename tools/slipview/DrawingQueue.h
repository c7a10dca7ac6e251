// The slips of the virtual printer waiting to be drawn, drawn one after another in a thread of
// their own, so that a connection goes on reading while its slip (or another connection's) is
// drawn.  The slips waiting are bounded in bytes: past the bound a connection waits for the
// drawing, as a printer's buffer fills.  Platform-free.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tools/slipview/VirtualPrinter.h"

namespace slipview {

class DrawingQueue {
public:
    // The most bytes of slips waiting to be drawn.
    static constexpr std::size_t kMaxWaitingBytes = 64u * 1024u * 1024u;

    // draw is called for each slip, in the order they were handed in, in the queue's thread.
    explicit DrawingQueue(SlipHandler draw, std::size_t maxWaitingBytes = kMaxWaitingBytes);
    // Draws what still waits, then ends the thread.
    ~DrawingQueue();
    DrawingQueue(const DrawingQueue&) = delete;
    DrawingQueue& operator=(const DrawingQueue&) = delete;

    // Takes a copy of slip to draw; waits while the slips waiting (and the one being drawn) would
    // hold more than maxWaitingBytes with it.
    void Add(const FinishedSlip& slip);

private:
    struct Waiting {
        std::string Bytes;
        std::string Connection;
        std::size_t Number;
        std::string Transcript;
    };
    void Run();

    SlipHandler draw_;
    std::size_t maxWaitingBytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Waiting> waiting_;
    std::size_t waitingBytes_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace slipview
